#include "platform/qt_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

namespace tarem::qt {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

ui::LocalDateTime QtClock::now() const {
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second(), h.msec()};
}

std::optional<std::vector<std::uint8_t>> QtFileSystem::readFile(const std::string& path,
                                                                std::string& error) {
    QFile file(fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString().toStdString();
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString().toStdString();
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(data.cbegin(), data.cend());
}

std::string QtFileSystem::executableDir() const {
    return QCoreApplication::applicationDirPath().toStdString();
}

} // namespace tarem::qt
