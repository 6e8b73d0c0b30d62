#include "platform/demo_panel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace tarem::qt {

namespace {

constexpr int StartTimeoutMs = 5000;
constexpr int StopTimeoutMs = 2000;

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
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator must not outlive the tool, even when the tool is killed.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(program, {});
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
