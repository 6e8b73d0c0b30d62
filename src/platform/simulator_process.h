#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

namespace tarem::qt {

// tarem-panel-sim as a child process on a new pseudo-terminal, stopped when this object
// goes (and by the system when this program dies).
class SimulatorProcess {
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Starts the simulator with these options and reads the path of the port it serves;
    // false with the reason in error.
    bool start(const QString& program, const QStringList& options, std::string& error);
    void stop();
    // "/dev/pts/3"
    const std::string& devicePath() const { return path_; }

private:
    QProcess process_;
    std::string path_;
};

// Writes a packed firmware image: 61440 flash bytes of a pattern, their CRC low byte first,
// then `eepromBytes` EEPROM bytes. False when the file cannot be written.
bool WritePackedImage(const QString& path, std::size_t eepromBytes);

} // namespace tarem::qt
