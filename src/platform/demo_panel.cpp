#include "platform/demo_panel.h"

#include "link/crc16.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <span>
#include <sys/prctl.h>
#include <vector>

namespace tarem::qt {

namespace {

constexpr int StartTimeoutMs = 5000;
constexpr int StopTimeoutMs = 2000;
// The demo panel's archive is full and has wrapped round its ring, so the archive page has
// the most to show: 1600 sample events, of which the ring keeps the last 1500.
constexpr const char* DemoArchiveRecords = "1600";

// A packed image: 61440 flash bytes of a pattern, their CRC low byte first, 512 EEPROM
// bytes.
bool writeSampleImage(const QString& path) {
    constexpr std::size_t FlashBytes = 61440;
    constexpr std::size_t EepromBytes = 512;
    std::vector<std::uint8_t> image(FlashBytes + 2 + EepromBytes);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFFU);
    }
    const std::uint16_t crc = link::Crc16(std::span(image).first(FlashBytes));
    image[FlashBytes] = static_cast<std::uint8_t>(crc & 0xFFU);
    image[FlashBytes + 1] = static_cast<std::uint8_t>(crc >> 8U);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(reinterpret_cast<const char*>(image.data()),
                      static_cast<qint64>(image.size())) == static_cast<qint64>(image.size());
}

} // namespace

DemoPanel::~DemoPanel() {
    stop();
}

QString DemoPanel::findSimulator() {
    const QString name = QStringLiteral("tarem-panel-sim");
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {here.filePath(name), here.filePath(QStringLiteral("../sim/") + name)}) {
        if (QFileInfo(candidate).isExecutable()) {
            return QDir::cleanPath(candidate);
        }
    }
#ifdef TAREM_PANEL_SIM_PATH
    if (QFileInfo(QStringLiteral(TAREM_PANEL_SIM_PATH)).isExecutable()) {
        return QStringLiteral(TAREM_PANEL_SIM_PATH);
    }
#endif
    return {};
}

bool DemoPanel::start(const QString& program, std::string& error) {
    QStringList arguments{QStringLiteral("--auto-bootloader"), QStringLiteral("--archive"),
                          QString::fromLatin1(DemoArchiveRecords)};
    const QString image =
        QDir(QDir::tempPath()).filePath(QStringLiteral("tarem-demo-firmware.hex"));
    if (writeSampleImage(image)) {
        sampleImage_ = image;
        arguments << QStringLiteral("--expect-image") << image;
    }
    const QString extra = qEnvironmentVariable("TAREM_DEMO_PANEL_OPTIONS");
    arguments << extra.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator must not outlive the tool, even when the tool is killed.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(program, arguments);
    if (!process_.waitForStarted(StartTimeoutMs)) {
        error = process_.errorString().toStdString();
        return false;
    }
    // The first line of its output is the path of the port it serves.
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(
                                         std::max<qint64>(deadline.remainingTime(), 1)))) {
            error = "the simulator did not name its port";
            stop();
            return false;
        }
    }
    QString path = QString::fromLocal8Bit(process_.readLine()).trimmed();
    if (path.startsWith(QStringLiteral("/dev/"))) {
        path.remove(0, 5);
    }
    portName_ = path.toStdString();
    return !portName_.empty();
}

void DemoPanel::stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    if (!process_.waitForFinished(StopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(StopTimeoutMs);
    }
}

std::optional<std::vector<std::string>> DemoPortLister::listPorts() {
    std::vector<std::string> names{demoPort_};
    if (auto system = system_.listPorts()) {
        for (std::string& name : *system) {
            if (name != demoPort_) {
                names.push_back(std::move(name));
            }
        }
    }
    return names;
}

} // namespace tarem::qt
