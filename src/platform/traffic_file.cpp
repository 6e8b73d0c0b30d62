/*
 * Keeps a session's traffic record as lines appended to a regular file through a raw descriptor,
 * and stops writing after the first failure.
 */
#include "platform/traffic_file.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace tarem::qt {

bool TrafficFile::open(const std::string& path, std::string& error) {
    // O_APPEND places each write at the file's end.
    file_ = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, error);
    path_ = path;
    return static_cast<bool>(file_);
}

void TrafficFile::append(std::string_view line) {
    // After the first failure nothing more is written, so the failure is reported only once.
    if (failed_ || !file_) {
        return;
    }
    std::string text(line);
    text += '\n';
    if (!WriteAll(file_.get(), text)) {
        const std::string reason = SystemError(errno);
        failed_ = true;
        std::fprintf(stderr, "%s: the traffic file %s cannot be written: %s\n",
                     qPrintable(QCoreApplication::applicationName()), path_.c_str(),
                     reason.c_str());
    }
}

} // namespace tarem::qt
