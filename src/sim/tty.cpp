/*
 * Opens terminal devices for the simulator server: a raw pseudo-terminal pair, or a real serial
 * device. The side the server reads and writes is non-blocking. configureRaw sets the line, and
 * each opener closes what it opened if set-up fails. writeAll writes with a bounded wait, and
 * drain waits until the output has gone.
 */
#include "sim/tty.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace tarem::sim {

namespace {

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

bool openPseudoTerminal(std::uint32_t baud, PseudoTerminal& pty, std::string& error) {
    if (::openpty(&pty.master, &pty.slave, nullptr, nullptr, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    const char* name = ::ptsname(pty.master);
    pty.path = name != nullptr ? name : "";
    // Only the master side is made non-blocking here; the slave is left as openpty opened it.
    if (pty.path.empty() || !configureRaw(pty.slave, baud) || !setNonBlocking(pty.master)) {
        error = std::string("pseudo-terminal set-up: ") + std::strerror(errno);
        ::close(pty.master);
        ::close(pty.slave);
        return false;
    }
    return true;
}

bool openSerialDevice(const std::string& path, std::uint32_t baud, int& fd, std::string& error) {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    if (!configureRaw(fd, baud)) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        fd = -1;
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    return true;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    // A peer that never reads must not hang the server: give up after about a second.
    constexpr int MaxWaits = 10;
    std::size_t done = 0;
    int waits = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            waits = 0;
            continue;
        }
        // Any write that makes progress resets the wait count; errors other than EAGAIN and EINTR
        // fail at once.
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || ++waits > MaxWaits) {
            return false;
        }
        // Each wait lasts up to 100 ms, and more than ten waits in a row gives up.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
    }
    return true;
}

void drain(int fd) {
    ::tcdrain(fd);
}

} // namespace tarem::sim
