/*
 * Runs the simulated panel as a child process and presents its port. start writes a sample
 * firmware image to the temporary folder when it can, starts the simulator and keeps the device
 * path it reports without its /dev/ prefix. The destructor stops the process. DemoPortLister puts
 * the demo port ahead of the system's ports.
 */
#include "platform/demo_panel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tarem::qt {

namespace {

constexpr std::size_t SampleEepromBytes = 512;
// The demo panel's archive is full and has wrapped round its ring, so the archive page has
// the most to show: 1600 sample events, of which the ring keeps the last 1500.
constexpr const char* DemoArchiveRecords = "1600";

} // namespace

DemoPanel::~DemoPanel() {
    stop();
}

// The first executable found wins: beside the tool, then in ../sim, then at the build-time path
// when one is defined. Otherwise the result is empty.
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
    // When the image cannot be written, the simulator starts without --expect-image and
    // sampleImage_ keeps whatever it held.
    if (WritePackedImage(image, SampleEepromBytes)) {
        sampleImage_ = image;
        arguments << QStringLiteral("--expect-image") << image;
    }
    const QString extra = qEnvironmentVariable("TAREM_DEMO_PANEL_OPTIONS");
    // Options are split on single spaces with empty parts dropped, so no option can contain a
    // space.
    arguments << extra.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!process_.start(program, arguments, error)) {
        return false;
    }
    std::string path = process_.devicePath();
    // /dev/pts/3 becomes pts/3, and a path outside /dev stays whole. An empty path makes start
    // fail although the process runs.
    if (path.rfind("/dev/", 0) == 0) {
        path.erase(0, 5);
    }
    portName_ = path;
    return !portName_.empty();
}

void DemoPanel::stop() {
    process_.stop();
}

std::optional<std::vector<std::string>> DemoPortLister::listPorts() {
    // The demo port comes first even when the system list fails, so the result is never empty. A
    // system entry of the same name is dropped.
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
