#pragma once

#include "ui/services.h"

#include <QString>

#include <string>
#include <string_view>

namespace tarem::qt {

// The PC clock from the system's local date and time, and the system locale's formats.
class QtClock final : public ui::Clock {
public:
    ui::LocalDateTime now() const override;
    std::string shortDate(const ui::LocalDateTime& t) const override;
    // The locale's long time format without its time zone.
    std::string longTime(const ui::LocalDateTime& t) const override;
};

// The locale's time format with the time-zone fields (and the blanks around them) taken out;
// quoted literal text is kept.
QString TimeFormatWithoutZone(const QString& format);

// A file descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // The descriptor, no longer closed by this object.
    int release();

private:
    int fd_ = -1;
};

// The system's text for an errno value ("No such file or directory").
std::string SystemError(int error);

// Writes all the bytes, in as many calls as that takes; false, with errno set, when one fails.
bool WriteAll(int fd, std::string_view bytes);

// Opens the regular file the path's bytes name with the open(2) `flags`; with O_CREAT a
// missing file is created (0666 less the umask). What is there and is not a regular file is
// refused before it is opened, and the open itself never waits, so a FIFO put in its place
// meanwhile is refused too. No descriptor, with the reason in `error`, when that fails.
FileDescriptor OpenRegularFile(const std::string& path, int flags, std::string& error);

// Files through the system's calls with the path's own bytes, and the folder of the running
// program.
class QtFileSystem final : public ui::FileSystem {
public:
    ui::FileKind kind(const std::string& path) override;
    ui::FileContents readFile(const std::string& path, std::size_t maxSize) override;
    // Besides a regular file, a character device such as /dev/null takes the bytes, as a file
    // would; nothing else is opened.
    std::unique_ptr<ui::OutputFile> createFile(const std::string& path,
                                               std::string& error) override;
    std::string executableDir() const override;

    // Writes the whole file at once: the bytes go to a new file beside it, which then takes
    // its place, so a failure leaves an old file as it was. An existing path that is not a
    // regular file is refused; a link is followed, and the file it names is the one replaced,
    // keeping its permissions.
    bool replaceFile(const std::string& path, std::string_view bytes,
                     std::string& error) override;
};

} // namespace tarem::qt
