/*
 * Runs the simulator as a child process and learns its port from the first line it prints. stop()
 * asks it to end, and kills it if it has not ended within the time-out. WritePackedImage builds a
 * firmware image file with a fixed byte pattern and the CRC of its flash part.
 */
#include "platform/simulator_process.h"

#include "link/crc16.h"

#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <span>
#include <sys/prctl.h>
#include <vector>

namespace tarem::qt {

namespace {
// The times allowed, in milliseconds, for the simulator to start and name its port, and for each
// stage of stopping it.
constexpr int StartTimeoutMs = 5000;
constexpr int StopTimeoutMs = 3000;
constexpr std::size_t FlashBytes = 61440;
} // namespace

SimulatorProcess::~SimulatorProcess() {
    stop();
}

bool SimulatorProcess::start(const QString& program, const QStringList& options,
                             std::string& error) {
    // The child's standard error goes to this program's standard error; only its standard output
    // is read here.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The simulator must not outlive this program, even when this program is killed.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start(program, options);
    if (!process_.waitForStarted(StartTimeoutMs)) {
        error = process_.errorString().toStdString();
        return false;
    }
    // The first line of its output is the path of the port it serves.
    const QDeadlineTimer deadline(StartTimeoutMs);
    // The loop waits until a whole line is there. The remaining time is raised to at least 1 ms,
    // so the wait is never given zero.
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || !process_.waitForReadyRead(static_cast<int>(
                                         std::max<qint64>(deadline.remainingTime(), 1)))) {
            error = "the simulator did not name its port";
            // A simulator that gave no port is stopped rather than left running.
            stop();
            return false;
        }
    }
    path_ = QString::fromLocal8Bit(process_.readLine()).trimmed().toStdString();
    return !path_.empty();
}

void SimulatorProcess::stop() {
    if (process_.state() == QProcess::NotRunning) {
        return;
    }
    // terminate sends SIGTERM first; kill follows only when the process is still running after
    // StopTimeoutMs.
    process_.terminate();
    if (!process_.waitForFinished(StopTimeoutMs)) {
        process_.kill();
        process_.waitForFinished(StopTimeoutMs);
    }
}

// Each byte depends only on its index: for i = 300, (2100 + 1) & 0xFF = 53. The CRC covers only
// the flash bytes and is stored low byte first just after them, ahead of the EEPROM bytes.
// Truncate replaces an existing file's contents.
bool WritePackedImage(const QString& path, std::size_t eepromBytes) {
    std::vector<std::uint8_t> image(FlashBytes + 2 + eepromBytes);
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

} // namespace tarem::qt
