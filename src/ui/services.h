#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarem::ui {

// The PC's local date and time, read once as a single value.
struct LocalDateTime {
    int year = 2000;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The PC clock and the system's date and time formats. Nothing in the core reads the wall
// clock directly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
    // The date in the system's short date format, as UTF-8.
    virtual std::string shortDate(const LocalDateTime& t) const = 0;
    // The time of day in the system's long time format (with seconds), as UTF-8.
    virtual std::string longTime(const LocalDateTime& t) const = 0;
};

// A clock a test sets by hand, with the fixed formats of one of two systems: Russian
// ("03.12.2024", "9:05:07") or United States ("12/3/2024", "9:05:07 AM").
class FixedClock final : public Clock {
public:
    enum class Formats { Russian, UnitedStates };

    explicit FixedClock(LocalDateTime t = {}, Formats f = Formats::Russian)
        : time_(t), formats_(f) {}
    LocalDateTime now() const override { return time_; }
    void set(LocalDateTime t) { time_ = t; }
    void setFormats(Formats f) { formats_ = f; }
    std::string shortDate(const LocalDateTime& t) const override;
    std::string longTime(const LocalDateTime& t) const override;

private:
    LocalDateTime time_;
    Formats formats_;
};

// What the file dialogs are asked for.
struct FileDialogRequest {
    std::string title;
    std::string fileName;
    std::string filter; // "Text (*.txt)|*.txt" pairs, as the caller gives them
    int filterIndex = 1;
    std::string initialDir;
    bool overwritePrompt = false;
};

// The dialogs the tool shows. A test answers them from a script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A warning with Yes and No; true for Yes.
    virtual bool askYesNo(const std::string& text) = 0;
    // The chosen file's path, or nothing when cancelled.
    virtual std::optional<std::string> openFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> saveFile(const FileDialogRequest& request) = 0;
};

// A file open for writing. Bytes appended may wait in a buffer until flush() or close();
// closing is idempotent and the destructor closes a file still open. Each call returns
// false on failure, with the system's reason in errorString().
class OutputFile {
public:
    virtual ~OutputFile() = default;
    virtual bool append(std::string_view bytes) = 0;
    virtual bool flush() = 0;
    virtual bool close() = 0;
    virtual std::string errorString() const = 0;
};

// What a path names on disk, seen without opening it (opening a device or a FIFO may wait,
// or act on the device).
enum class FileKind {
    Absent,  // nothing there that can be seen
    Regular, // a regular file, or a link to one
    Other,   // a folder, a device, a FIFO or a socket
};

// The reasons a file service gives for a path it refuses without opening it, or for a file
// too large to read, in the words of the system's own reasons.
inline constexpr std::string_view NotRegularFileError = "Not a regular file";
inline constexpr std::string_view TooLargeError = "File too large";

// A whole file as read: its bytes, or why there are none.
struct FileContents {
    std::optional<std::vector<std::uint8_t>> bytes;
    // The file holds more bytes than the reader takes; none of them were kept.
    bool tooLarge = false;
    // Without bytes: the system's reason, NotRegularFileError or TooLargeError.
    std::string error;
};

// Reading whole files, writing files, and the folders the tool uses. A path is taken as the
// bytes it is made of, so a name that is not UTF-8 still names its own file.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual FileKind kind(const std::string& path) = 0;
    // The bytes of the regular file at `path` when it holds at most `maxSize` of them. What
    // is not a regular file is refused unopened: a device or a FIFO could give bytes for
    // ever, or keep the reader waiting for ever.
    virtual FileContents readFile(const std::string& path, std::size_t maxSize) = 0;
    // Creates the file (truncating one that exists) and opens it for writing; nothing,
    // with the system's error text in `error`, when that fails. Opening never waits: a FIFO,
    // which would wait for a reader, is refused with NotRegularFileError.
    virtual std::unique_ptr<OutputFile> createFile(const std::string& path, std::string& error) = 0;
    // Writes the whole file at once, so that a failure leaves an old file as it was; false
    // with the system's error text in `error`.
    virtual bool replaceFile(const std::string& path, std::string_view bytes,
                             std::string& error) = 0;
    virtual std::string executableDir() const = 0;
};

} // namespace tarem::ui
