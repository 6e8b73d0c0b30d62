#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace tarem::test {

// tarem-panel-sim as a child process serving a new pseudo-terminal. The child is killed
// and reaped when this object goes, whatever the test did.
class PanelProcess {
public:
    explicit PanelProcess(const std::vector<std::string>& options = {});
    ~PanelProcess();
    PanelProcess(const PanelProcess&) = delete;
    PanelProcess& operator=(const PanelProcess&) = delete;

    // The path of the pty the panel serves; empty when it did not start.
    const std::string& portPath() const { return portPath_; }
    // Stops the panel where it is: it reads and answers nothing until it dies.
    void freeze();
    // Kills the panel at once; its end of the pty closes.
    void kill();

private:
    pid_t pid_ = -1;
    std::string portPath_;
};

} // namespace tarem::test
