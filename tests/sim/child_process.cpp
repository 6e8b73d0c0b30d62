/*
 * Runs a program through fork and execv with its standard input on /dev/null and its standard
 * output, plus its standard error with mergeStderr, on a pipe. fill is the only reader of that
 * pipe and moves one chunk at a time into buffer_. readLine splits buffer_ at newlines and readAll
 * drains it, each against one deadline that msLeft turns into poll time-outs. wait uses a process
 * descriptor to learn that the child ended and then reaps it, so the destructor kills only a child
 * that is still unreaped.
 */
#include "sim/child_process.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace tarem::test {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and gives 0 once the deadline has passed, so poll never gets a
// negative time-out, which would make it wait without end.
int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, bool mergeStderr) {
    int fds[2];
    // Close-on-exec keeps both ends out of the executed program. dup2 clears the flag on the
    // copies at descriptors 1 and 2, so only those copies reach it. On failure pid_ stays -1 and
    // started() is false.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        // The child dies with the test, even when the test dies before its destructors run.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that dies after prctl. A parent that died before
        // then has already left the child with another parent, which this check catches.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        const int in = ::open("/dev/null", O_RDONLY);
        if (in < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(fds[1], STDOUT_FILENO) < 0 ||
            (mergeStderr && ::dup2(fds[1], STDERR_FILENO) < 0)) {
            ::_exit(127);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end is closed just above, so read gives 0 once the child's copies are
    // closed, and fill takes that as the end of output.
    out_ = fds[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) {
        ::close(out_);
    }
}

bool ChildProcess::fill(int timeoutMs) {
    pollfd p{out_, POLLIN, 0};
    if (out_ < 0 || ::poll(&p, 1, timeoutMs) <= 0) {
        return false;
    }
    char chunk[4096];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    // End of output or a read error closes the pipe, and every later fill then returns false at
    // once.
    if (n <= 0) {
        ::close(out_);
        out_ = -1;
        return false;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
    return true;
}

std::optional<std::string> ChildProcess::readLine(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto newline = buffer_.find('\n');
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        if (!fill(msLeft(deadline))) {
            return std::nullopt;
        }
    }
}

std::string ChildProcess::readAll(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out_ >= 0 && msLeft(deadline) > 0) {
        fill(msLeft(deadline));
    }
    return std::exchange(buffer_, {});
}

std::optional<int> ChildProcess::wait(int timeoutMs) {
    if (pid_ <= 0 || reaped_) {
        return std::nullopt;
    }
    // A process descriptor becomes readable when the child ends.
    const auto pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd < 0) {
        return std::nullopt;
    }
    pollfd p{pidFd, POLLIN, 0};
    const bool ended = ::poll(&p, 1, timeoutMs) > 0;
    ::close(pidFd);
    int status = 0;
    // A child that has not ended stays unreaped until the destructor kills it. A child ended by a
    // signal is reaped but gives no code.
    if (!ended || ::waitpid(pid_, &status, 0) != pid_) {
        return std::nullopt;
    }
    reaped_ = true;
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

} // namespace tarem::test
