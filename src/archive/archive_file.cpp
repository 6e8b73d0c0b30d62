#include "archive/archive_file.h"

#include "archive/windows1251.h"

namespace tarem::archive {

bool ArchiveTextFile::create(ui::FileSystem& files, const std::string& path) {
    close();
    error_.clear();
    file_ = files.createFile(path, error_);
    return file_ != nullptr;
}

bool ArchiveTextFile::writeLine(std::string_view utf8) {
    if (!file_) {
        return false;
    }
    return file_->append(ToWindows1251(utf8) + "\r\n") || failed();
}

bool ArchiveTextFile::flush() {
    return file_ && (file_->flush() || failed());
}

bool ArchiveTextFile::close() {
    if (!file_) {
        return true;
    }
    const bool closed = file_->close() || failed();
    file_.reset();
    return closed;
}

bool ArchiveTextFile::failed() {
    error_ = file_->errorString();
    return false;
}

} // namespace tarem::archive
