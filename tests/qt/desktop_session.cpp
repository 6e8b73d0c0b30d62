#include "desktop_session.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tarem::test {

namespace {

// Xvfb on a loaded machine may take a while to accept clients.
constexpr int ServerStartTimeoutMs = 60000;
constexpr int ManagerStartTimeoutMs = 60000;
// The descriptor on which Xvfb writes its display number once it accepts clients.
constexpr int DisplayFd = 3;

// Starts the program as a child that dies with this process, its standard streams on
// /dev/null and, when `keepFd` is given, that descriptor passed on as DisplayFd.
pid_t spawn(std::vector<std::string> args, int keepFd = -1) {
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) {
        return pid;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(127);
    }
    // Its own process group: a signal meant for the test's group leaves it alone.
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
        ::_exit(127);
    }
    // dup2() onto itself would keep its close-on-exec flag: cleared here either way.
    if (keepFd >= 0 && (::dup2(keepFd, DisplayFd) < 0 || ::fcntl(DisplayFd, F_SETFD, 0) < 0)) {
        ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

void stop(pid_t& pid) {
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
    }
}

// The first line the server writes, or empty when none comes in time or it ends first.
std::string readLine(int fd, int timeoutMs) {
    std::string line;
    char c = 0;
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, timeoutMs) == 1 && ::read(fd, &c, 1) == 1) {
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return {};
}

} // namespace

DesktopSession::DesktopSession(int width, int height) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = std::string("no pipe: ") + std::strerror(errno);
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    server_ = spawn({XVFB_PATH, "-displayfd", std::to_string(DisplayFd), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"},
                    pipeFds[1]);
    ::close(pipeFds[1]);
    const std::string number = readLine(pipeFds[0], ServerStartTimeoutMs);
    ::close(pipeFds[0]);
    if (server_ < 0 || number.empty()) {
        error_ = std::string(XVFB_PATH) + " gave no display number";
        stop(server_);
        return;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);

    // The window manager runs its start-up command once it manages the screen: a line into a
    // FIFO that is awaited here.
    std::string dir = (std::filesystem::temp_directory_path() / "tarem-wm-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) {
        error_ = std::string("no folder: ") + std::strerror(errno);
        stop(server_);
        return;
    }
    folder_ = dir;
    const std::string fifo = folder_ + "/ready";
    const int ready = ::mkfifo(fifo.c_str(), 0600) == 0
                          ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                          : -1;
    if (ready < 0) {
        error_ = std::string("no FIFO: ") + std::strerror(errno);
        stop(server_);
        return;
    }
    manager_ =
        spawn({OPENBOX_PATH, "--sm-disable", "--startup", "/bin/sh -c 'echo ready >" + fifo + "'"});
    const std::string started = readLine(ready, ManagerStartTimeoutMs);
    ::close(ready);
    if (manager_ < 0 || started != "ready") {
        error_ = std::string(OPENBOX_PATH) + " did not start";
        stop(manager_);
        stop(server_);
        return;
    }
    display_ = ":" + number;
}

DesktopSession::~DesktopSession() {
    stop(manager_);
    stop(server_);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

} // namespace tarem::test
