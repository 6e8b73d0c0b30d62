#pragma once

#include "ui/event_loop.h"

#include <chrono>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

namespace tarem::sim {

// An event loop in real time for POSIX programs: timers and readable file descriptors,
// waited for with poll(). Everything runs on the thread that calls run().
class PosixEventLoop final : public ui::EventLoop {
public:
    PosixEventLoop();

    Handle schedule(int delayMs, Callback callback) override;
    void cancel(Handle handle) override;
    std::int64_t nowMs() const override;

    // Calls onReadable whenever fd has bytes to read or has been hung up.
    void watch(int fd, Callback onReadable);
    void unwatch(int fd);

    // Runs until quit() is called; returns at once when quit() came first.
    void run();
    void quit() { quit_ = true; }

private:
    void runDueTimers();
    int msUntilNextTimer() const;

    using Key = std::pair<std::int64_t, Handle>; // due time, arming order
    std::map<Key, Callback> timers_;
    std::unordered_map<Handle, std::int64_t> dueTimes_;
    std::map<int, Callback> watches_;
    std::chrono::steady_clock::time_point start_;
    Handle next_ = 1;
    bool quit_ = false;
};

} // namespace tarem::sim
