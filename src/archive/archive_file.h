#pragma once

#include "ui/services.h"

#include <memory>
#include <string>
#include <string_view>

namespace tarem::archive {

// The archive text file while a download writes it: lines in Windows-1251, each ended by
// CR LF, nothing else. Closed by close() or when it goes.
class ArchiveTextFile {
public:
    // Creates the file; false with the system's reason in error() when it cannot be.
    bool create(ui::FileSystem& files, const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Each returns false, keeping the reason in error(), when the file refuses the bytes.
    bool writeLine(std::string_view utf8);
    bool flush();
    // Closes the file with what was written so far; idempotent.
    bool close();
    const std::string& error() const { return error_; }

private:
    bool failed();

    std::unique_ptr<ui::OutputFile> file_;
    std::string error_;
};

} // namespace tarem::archive
