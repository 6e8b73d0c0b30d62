/*
 * Bridges the UI's clock, locale and file services to Qt and POSIX calls. Opening goes through
 * openWithoutWaiting, which checks the kind of file before and after a non-blocking open and then
 * makes the descriptor blocking again; readFile, createFile and callers of OpenRegularFile all
 * depend on it. A FileDescriptor owns each descriptor until it is released, for example into
 * QtOutputFile's QFile, which then closes it. replaceFile writes a temporary file beside the
 * target, syncs it and renames it over the target.
 */
#include "platform/qt_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarem::qt {

namespace {

// The bytes asked of the system at a time while a file is read.
constexpr std::size_t ReadChunk = 64 * 1024;

// The kinds openWithoutWaiting may be given: readers accept only regular files, while createFile
// also accepts character devices.
bool isRegular(mode_t mode) {
    return S_ISREG(mode);
}

bool isRegularOrCharacterDevice(mode_t mode) {
    return S_ISREG(mode) || S_ISCHR(mode);
}

// Opens the path when what is there is a kind `takes`. The type is checked before the open,
// since opening a device acts on it and opening a FIFO waits for its other end; the open
// itself does not wait, and what it opened is checked again.
FileDescriptor openWithoutWaiting(const std::string& path, int flags, bool (*takes)(mode_t),
                                  std::string& error) {
    struct stat st {};
    // A failing stat, such as for a missing path, does not refuse the path: the open below may
    // then create the file with O_CREAT, or fail with its own errno.
    if (::stat(path.c_str(), &st) == 0 && !takes(st.st_mode)) {
        error = ui::NotRegularFileError;
        return {};
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for its other end, and O_CLOEXEC keeps the
    // descriptor out of child processes. A created file gets 0666 less the umask.
    FileDescriptor fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd || ::fstat(fd.get(), &st) != 0) {
        error = SystemError(errno);
        return {};
    }
    // The path may have been replaced between the stat and the open, so the kind is checked again
    // on what was actually opened. Returning an empty descriptor closes fd.
    if (!takes(st.st_mode)) {
        error = ui::NotRegularFileError;
        return {};
    }
    // Once the kind is known, O_NONBLOCK is cleared so that later reads and writes wait as they
    // would on an ordinary file.
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
        error = SystemError(errno);
        return {};
    }
    return fd;
}

// A file written through QFile; QFile's own buffer is handed to the system by flush(). The
// reason of a failure is kept, as closing the file would clear it.
class QtOutputFile final : public ui::OutputFile {
public:
    QtOutputFile() = default;
    ~QtOutputFile() override { close(); }
    QtOutputFile(const QtOutputFile&) = delete;
    QtOutputFile& operator=(const QtOutputFile&) = delete;

    // The QFile closes the handle itself (AutoCloseHandle), so fd is released only on success; on
    // failure the FileDescriptor argument still closes it.
    bool open(FileDescriptor fd) {
        if (!file_.open(fd.get(), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            return failed();
        }
        fd.release();
        return true;
    }
    bool append(std::string_view bytes) override {
        const auto size = static_cast<qint64>(bytes.size());
        // A short write counts as a failure, and failed() then keeps QFile's reason.
        return (file_.isOpen() && file_.write(bytes.data(), size) == size) || failed();
    }
    bool flush() override { return (file_.isOpen() && file_.flush()) || failed(); }
    bool close() override {
        if (!file_.isOpen()) {
            return true;
        }
        // The flush result is taken before the close, because closing clears QFile's error.
        const bool flushed = file_.flush() || failed();
        file_.close();
        return flushed;
    }
    std::string errorString() const override { return error_; }

private:
    bool failed() {
        error_ = file_.errorString().toStdString();
        return false;
    }

    QFile file_;
    std::string error_;
};

} // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // old takes over the previous descriptor and closes it when it goes out of scope, after
        // other's descriptor has been taken. The self-check keeps an object from closing its own
        // descriptor.
        FileDescriptor old(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

std::string SystemError(int error) {
    return std::generic_category().message(error);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // An interrupted write is retried. A partial write removes only the bytes written, and the
        // loop sends the rest.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

FileDescriptor OpenRegularFile(const std::string& path, int flags, std::string& error) {
    return openWithoutWaiting(path, flags, isRegular, error);
}

// A quote toggles quoting and is itself kept, and only unquoted 't' is dropped. For example, "h
// 'at' t" gives "h 'at' ", which trimming turns into "h 'at'".
QString TimeFormatWithoutZone(const QString& format) {
    QString result;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        }
        if (quoted || c != QLatin1Char('t')) {
            result += c;
        }
    }
    return result.trimmed();
}

std::string QtClock::shortDate(const ui::LocalDateTime& t) const {
    return QLocale::system()
        .toString(QDate(t.year, t.month, t.day), QLocale::ShortFormat)
        .toStdString();
}

std::string QtClock::longTime(const ui::LocalDateTime& t) const {
    const QLocale locale = QLocale::system();
    // QTime carries no zone, so a format left with a zone field would have nothing to show there.
    return locale
        .toString(QTime(t.hour, t.minute, t.second),
                  TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)))
        .toStdString();
}

ui::LocalDateTime QtClock::now() const {
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(), h.msec()};
}

ui::FileKind QtFileSystem::kind(const std::string& path) {
    struct stat st {};
    // stat follows links, and any failure, not only a missing file, is reported as Absent.
    if (::stat(path.c_str(), &st) != 0) {
        return ui::FileKind::Absent;
    }
    return S_ISREG(st.st_mode) ? ui::FileKind::Regular : ui::FileKind::Other;
}

ui::FileContents QtFileSystem::readFile(const std::string& path, std::size_t maxSize) {
    ui::FileContents result;
    // Opening through OpenRegularFile refuses FIFOs and devices; result.error already holds the
    // reason when fd is empty.
    const FileDescriptor fd = OpenRegularFile(path, O_RDONLY, result.error);
    if (!fd) {
        return result;
    }
    const auto tooLarge = [&result] {
        result.tooLarge = true;
        result.error = ui::TooLargeError;
        return result;
    };
    struct stat st {};
    // A reported size above the limit is refused at once. A size of 0 proves nothing, so the read
    // below decides in that case.
    if (::fstat(fd.get(), &st) == 0 && st.st_size > 0 &&
        static_cast<std::uintmax_t>(st.st_size) > maxSize) {
        return tooLarge();
    }
    // The size the system gives is not trusted: a file may grow while it is read, and some
    // (those of /proc) give none. One byte past the limit shows the file is too large.
    const std::size_t limit =
        maxSize < std::numeric_limits<std::size_t>::max() ? maxSize + 1 : maxSize;
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < limit) {
        const std::size_t had = bytes.size();
        // The buffer grows by at most ReadChunk and never past limit, then shrinks to what read
        // returned. With a limit of 101, the first step resizes from 0 to 101.
        bytes.resize(had + std::min(ReadChunk, limit - had));
        const ssize_t n = ::read(fd.get(), bytes.data() + had, bytes.size() - had);
        if (n < 0 && errno == EINTR) {
            // The unused space is dropped before the retry, so bytes.size() counts only bytes
            // actually read.
            bytes.resize(had);
            continue;
        }
        if (n < 0) {
            result.error = SystemError(errno);
            return result;
        }
        bytes.resize(had + static_cast<std::size_t>(n));
        // A read of 0 bytes is the end of the file.
        if (n == 0) {
            break;
        }
    }
    // This can hold only when limit bytes were read, that is maxSize + 1.
    if (bytes.size() > maxSize) {
        return tooLarge();
    }
    result.bytes = std::move(bytes);
    return result;
}

std::unique_ptr<ui::OutputFile> QtFileSystem::createFile(const std::string& path,
                                                         std::string& error) {
    // There is no O_TRUNC: truncation waits until fstat confirms a regular file, so a character
    // device is never truncated.
    FileDescriptor fd =
        openWithoutWaiting(path, O_WRONLY | O_CREAT, isRegularOrCharacterDevice, error);
    if (!fd) {
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || (S_ISREG(st.st_mode) && ::ftruncate(fd.get(), 0) != 0)) {
        error = SystemError(errno);
        return nullptr;
    }
    auto file = std::make_unique<QtOutputFile>();
    // The descriptor is moved in; if QFile cannot take it, the moved-from argument inside open
    // closes it.
    if (!file->open(std::move(fd))) {
        error = file->errorString();
        return nullptr;
    }
    return file;
}

std::string QtFileSystem::executableDir() const {
    // encodeName turns the directory into the local 8-bit bytes the system's path calls use.
    return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

bool QtFileSystem::replaceFile(const std::string& path, std::string_view bytes,
                               std::string& error) {
    std::string target = path;
    std::optional<mode_t> keptMode;
    struct stat st {};
    // For a missing path, target stays as given and the new file gets 0666 less the umask.
    // realpath resolves links, so the linked file is replaced, not the link.
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            error = ui::NotRegularFileError;
            return false;
        }
        char* real = ::realpath(path.c_str(), nullptr);
        if (real == nullptr) {
            error = SystemError(errno);
            return false;
        }
        target = real;
        std::free(real);
        // Only the permission bits, with setuid, setgid and sticky, are carried over to the new
        // file.
        keptMode = st.st_mode & 07777;
    }
    // Beside the old file, on the same file system, so that the rename replaces it at once.
    std::string temporary;
    FileDescriptor fd;
    // Names are built from the pid and attempt number, for example "a.cfg.tmp-1234-0". O_EXCL
    // never reuses an existing file; EEXIST moves to the next number, and any other error ends the
    // attempt.
    for (int attempt = 0; !fd && attempt < 100; ++attempt) {
        temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = FileDescriptor(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd && errno != EEXIST) {
            error = SystemError(errno);
            return false;
        }
    }
    if (!fd) {
        // All 100 names were taken.
        error = SystemError(EEXIST);
        return false;
    }
    // Each failure after the temporary file exists removes it, so no stray file stays beside the
    // target.
    const auto fail = [&](int reason) {
        error = SystemError(reason);
        ::unlink(temporary.c_str());
        return false;
    };
    if (keptMode && ::fchmod(fd.get(), *keptMode) != 0) {
        return fail(errno);
    }
    // fsync puts the bytes on disk before the rename makes them the file. The close goes through
    // release() so the FileDescriptor does not close the descriptor a second time, and a failing
    // close still reports its errno.
    if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        return fail(errno);
    }
    // What was put in the file's place meanwhile, if it is no regular file, stays.
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        ::unlink(temporary.c_str());
        error = ui::NotRegularFileError;
        return false;
    }
    // In the same directory, the rename replaces the target in one step; readers see either the
    // old file or the new one.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return fail(errno);
    }
    return true;
}

} // namespace tarem::qt
