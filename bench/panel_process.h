#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <string>

namespace tarem::bench {

// tarem-panel-sim as a child process on a new pseudo-terminal, stopped when this object
// goes.
class PanelProcess {
public:
    PanelProcess() = default;
    ~PanelProcess();
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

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

} // namespace tarem::bench
