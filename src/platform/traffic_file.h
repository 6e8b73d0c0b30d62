#pragma once

#include "platform/qt_services.h"

#include <string>
#include <string_view>

namespace tarem::qt {

// The session's traffic file: lines appended to the file, each written through to the
// system at once, so the record survives whatever happens to the program afterwards.
class TrafficFile {
public:
    // Opens the regular file the path's bytes name for appending, creating it when needed;
    // what is there and is not a regular file is refused. False with the reason in error.
    bool open(const std::string& path, std::string& error);
    // Appends the line and a line end. The first line the file cannot take is reported on
    // standard error; the session goes on without its record.
    void append(std::string_view line);
    // A line could not be written: the record is incomplete.
    bool failed() const { return failed_; }

private:
    FileDescriptor file_;
    std::string path_;
    bool failed_ = false;
};

} // namespace tarem::qt
