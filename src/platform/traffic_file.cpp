#include "platform/traffic_file.h"

#include <QCoreApplication>

#include <cstdio>

namespace tarem::qt {

bool TrafficFile::open(const std::string& path, std::string& error) {
    file_.setFileName(QString::fromStdString(path));
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        error = file_.errorString().toStdString();
        return false;
    }
    return true;
}

void TrafficFile::append(std::string_view line) {
    if (failed_ || !file_.isOpen()) {
        return;
    }
    std::string text(line);
    text += '\n';
    const auto size = static_cast<qint64>(text.size());
    if (file_.write(text.data(), size) != size || !file_.flush()) {
        failed_ = true;
        std::fprintf(stderr, "%s: the traffic file %s cannot be written: %s\n",
                     qPrintable(QCoreApplication::applicationName()), qPrintable(file_.fileName()),
                     qPrintable(file_.errorString()));
    }
}

} // namespace tarem::qt
