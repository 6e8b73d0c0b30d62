#pragma once

#include "archive/record_format.h"
#include "ui/services.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarem::archive {

// The archive file while a download writes it, in the form its formatter gives: the head,
// the records as they arrive, and the tail when it is closed by close() or when it goes.
class ArchiveTextFile {
public:
    // Creates the file; false with the system's reason in error() when it cannot be.
    bool create(ui::FileSystem& files, const std::string& path, const RecordFormatter& formatter);
    bool isOpen() const { return file_ != nullptr; }
    // Each returns false, keeping the reason in error(), when the file refuses the bytes.
    bool writeHead(std::string_view longTime, std::string_view shortDate);
    bool writeRecord(const ArchiveRecord& r, std::int32_t number);
    bool flush();
    // Writes the tail and closes the file with what was written so far; idempotent.
    bool close();
    const std::string& error() const { return error_; }

private:
    bool append(const std::string& bytes);
    bool failed();

    std::unique_ptr<ui::OutputFile> file_;
    const RecordFormatter* formatter_ = nullptr;
    std::int32_t records_ = 0;
    std::string error_;
};

} // namespace tarem::archive
