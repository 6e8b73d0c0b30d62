#include "platform/qt_services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace tarem::qt {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromStdString(s);
}

// A file written through QFile; QFile's own buffer is handed to the system by flush(). The
// reason of a failure is kept, as closing the file would clear it.
class QtOutputFile final : public ui::OutputFile {
public:
    explicit QtOutputFile(const QString& path) : file_(path) {}
    ~QtOutputFile() override { close(); }
    QtOutputFile(const QtOutputFile&) = delete;
    QtOutputFile& operator=(const QtOutputFile&) = delete;

    bool open() { return file_.open(QIODevice::WriteOnly | QIODevice::Truncate) || failed(); }
    bool append(std::string_view bytes) override {
        const auto size = static_cast<qint64>(bytes.size());
        return (file_.isOpen() && file_.write(bytes.data(), size) == size) || failed();
    }
    bool flush() override { return (file_.isOpen() && file_.flush()) || failed(); }
    bool close() override {
        if (!file_.isOpen()) {
            return true;
        }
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

std::unique_ptr<ui::OutputFile> QtFileSystem::createFile(const std::string& path,
                                                         std::string& error) {
    auto file = std::make_unique<QtOutputFile>(fromUtf8(path));
    if (!file->open()) {
        error = file->errorString();
        return nullptr;
    }
    return file;
}

std::string QtFileSystem::executableDir() const {
    return QCoreApplication::applicationDirPath().toStdString();
}

} // namespace tarem::qt
