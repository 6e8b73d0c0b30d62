/*
 * Starts the panel simulator as a child process and reads the pty path it prints as the first line
 * of its stdout through a pipe. It then makes a temporary folder holding a ttyUSB0 symlink to that
 * pty. kill() and the destructor stop and reap the child and remove the symlink and its folder.
 */
#include "e2e/panel_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarem::test {

namespace {

constexpr int StartTimeoutMs = 5000;

// The first line the child writes, or empty when none comes in time.
std::string readFirstLine(int fd) {
    std::string line;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    // Each character has its own timeout. End of file or a read error gives an empty result, as
    // does a partial line with no newline.
    while (::poll(&p, 1, StartTimeoutMs) == 1 && ::read(fd, &c, 1) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return {};
}

} // namespace

PanelProcess::PanelProcess(const std::vector<std::string>& options) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends from staying open in programs this process runs. The child's
    // dup2 copy on stdout does not carry the flag, so it stays open across execv.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<std::string> args{TAREM_PANEL_SIM_PATH};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The panel dies with the test, even when the test dies before its destructors run.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl ran, the death signal would never come, so the child
        // exits.
        if (::getppid() != parent || ::dup2(out[1], STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    if (pid_ > 0) {
        // If fork failed, no child was started and the port path stays empty.
        portPath_ = readFirstLine(out[0]);
    }
    ::close(out[0]);
    if (portPath_.empty()) {
        return;
    }
    std::string dir = (std::filesystem::temp_directory_path() / "tarem-panel-XXXXXX").string();
    if (::mkdtemp(dir.data()) != nullptr) {
        nodeDir_ = dir;
        const std::string node = dir + "/ttyUSB0";
        if (::symlink(portPath_.c_str(), node.c_str()) == 0) {
            nodePath_ = node;
        }
    }
}

PanelProcess::~PanelProcess() {
    kill();
}

void PanelProcess::freeze() {
    if (pid_ > 0) {
        ::kill(pid_, SIGSTOP);
    }
}

void PanelProcess::kill() {
    // Setting pid_ to -1 after the reap makes a second kill, such as the one in the destructor,
    // skip the signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (!nodePath_.empty()) {
        ::unlink(nodePath_.c_str());
    }
    if (!nodeDir_.empty()) {
        ::rmdir(nodeDir_.c_str());
        nodeDir_.clear();
    }
}

} // namespace tarem::test
