/*
 * Turns SIGINT, SIGTERM and SIGHUP into a byte written to a pipe whose read end an event loop can
 * watch.
 */
#include "sim/stop_signals.h"

#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace tarem::sim {

namespace {

int writeEnd = -1;

// The handler only calls write(); with the write end non-blocking, a full pipe drops the byte
// instead of blocking.
extern "C" void onStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(writeEnd, &byte, 1);
}

} // namespace

int installStopSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    writeEnd = fds[1];
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(sig, &action, nullptr);
    }
    std::signal(SIGPIPE, SIG_IGN);
    return fds[0];
}

} // namespace tarem::sim
