/*
 * Writes a download's archive as text through a RecordFormatter: create closes any earlier file
 * and opens the new one, then the head, the records and flushes follow, and close adds the tail.
 * Each failing file call goes through failed(), which stores the system's reason in error_ and
 * yields false.
 */
#include "archive/archive_file.h"

namespace tarem::archive {

bool ArchiveTextFile::create(ui::FileSystem& files, const std::string& path,
                             const RecordFormatter& formatter) {
    close();
    error_.clear();
    formatter_ = &formatter;
    records_ = 0;
    file_ = files.createFile(path, error_);
    return file_ != nullptr;
}

bool ArchiveTextFile::writeHead(std::string_view longTime, std::string_view shortDate) {
    return file_ && append(formatter_->head(longTime, shortDate));
}

bool ArchiveTextFile::writeRecord(const ArchiveRecord& r, std::int32_t number) {
    // The formatter also receives how many records were written so far; records_ grows only after
    // the line was accepted.
    if (!file_ || !append(formatter_->record(r, number, records_))) {
        return false;
    }
    ++records_;
    return true;
}

bool ArchiveTextFile::flush() {
    return file_ && (file_->flush() || failed());
}

bool ArchiveTextFile::close() {
    if (!file_) {
        return true;
    }
    const std::string tail = formatter_->tail();
    // An empty tail writes nothing; the file is closed even when the tail failed, and both steps
    // must succeed for true.
    const bool wrote = tail.empty() || append(tail);
    const bool closed = file_->close() || failed();
    file_.reset();
    return wrote && closed;
}

bool ArchiveTextFile::append(const std::string& bytes) {
    return file_->append(bytes) || failed();
}

bool ArchiveTextFile::failed() {
    error_ = file_->errorString();
    return false;
}

} // namespace tarem::archive
