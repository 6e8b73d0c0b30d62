/*
 * Starts the simulator as a child process and learns the pseudo-terminal it serves from the first
 * line it prints on standard output. start waits at most 5 s for the process and 5 s more for that
 * line. stop sends SIGTERM and then SIGKILL, each waited for up to 3 s. The destructor calls stop,
 * so the simulator ends with this object.
 */
#include "bench/panel_process.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>

namespace tarem::bench {

namespace {
constexpr int StartTimeoutMs = 5000;
constexpr int StopTimeoutMs = 3000;
} // namespace

PanelProcess::~PanelProcess() {
    stop();
}

bool PanelProcess::start(const QString& program, const QStringList& options, std::string& error) {
    // Standard error passes through to the benchmark's own, and standard output stays readable for
    // the port's path.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator must not outlive the benchmark, even when the benchmark is killed.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(program, options);
    if (!process_.waitForStarted(StartTimeoutMs)) {
        error = process_.errorString().toStdString();
        return false;
    }
    // One deadline covers every wait for the line, so the time to read the path stays within 5 s
    // however many partial reads arrive.
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(
                                         std::max<qint64>(deadline.remainingTime(), 1)))) {
            error = "the simulator did not name its port";
            stop();
            return false;
        }
    }
    path_ = QString::fromLocal8Bit(process_.readLine()).trimmed().toStdString();
    // An empty first line gives false but leaves the process running until stop or the destructor.
    return !path_.empty();
}

void PanelProcess::stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    process_.terminate();
    if (!process_.waitForFinished(StopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(StopTimeoutMs);
    }
}

} // namespace tarem::bench
