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
    // A name of that pty that goes when the panel is killed, as a USB adapter's device node
    // goes when it is pulled. The pty's own name may be given at once to a new pty of
    // another process (another test running beside this one), so a port that must stay
    // gone after the kill is opened by this name.
    const std::string& nodePath() const { return nodePath_; }
    // Stops the panel where it is: it reads and answers nothing until it dies.
    void freeze();
    // Kills the panel at once; its end of the pty closes and its node goes.
    void kill();

private:
    pid_t pid_ = -1;
    std::string portPath_;
    std::string nodeDir_;
    std::string nodePath_;
};

} // namespace tarem::test
