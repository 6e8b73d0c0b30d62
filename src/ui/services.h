#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// The PC clock. Nothing in the core reads the wall clock directly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

// A clock a test sets by hand.
class FixedClock final : public Clock {
public:
    explicit FixedClock(LocalDateTime t = {}) : time_(t) {}
    LocalDateTime now() const override { return time_; }
    void set(LocalDateTime t) { time_ = t; }

private:
    LocalDateTime time_;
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

// Reading and writing whole files, and the folders the tool uses.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    // The file's bytes, or nothing with the error text in `error`.
    virtual std::optional<std::vector<std::uint8_t>> readFile(const std::string& path,
                                                              std::string& error) = 0;
    virtual std::string executableDir() const = 0;
};

} // namespace tarem::ui
