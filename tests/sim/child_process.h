#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarem::test {

// A child process whose standard output the test reads through a pipe. Whatever happens
// in the test, the destructor kills and reaps a child that is still running.
class ChildProcess {
public:
    // argv[0] is the program's path; with mergeStderr its standard error comes into the
    // same pipe, else it goes to the test's own.
    explicit ChildProcess(const std::vector<std::string>& argv, bool mergeStderr = false);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // One line of output without its newline, or nothing within timeoutMs.
    std::optional<std::string> readLine(int timeoutMs);
    // Output until the child closes it, or until timeoutMs have passed.
    std::string readAll(int timeoutMs);
    // Waits up to timeoutMs for the child to end; its exit code, or nothing when it did not
    // end or was killed by a signal.
    std::optional<int> wait(int timeoutMs);

private:
    bool fill(int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    bool reaped_ = false;
    std::string buffer_;
};

} // namespace tarem::test
