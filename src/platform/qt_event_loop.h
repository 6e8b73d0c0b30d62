#pragma once

#include "platform/precise_timer.h"
#include "ui/event_loop.h"

#include <QElapsedTimer>

#include <map>
#include <unordered_map>

namespace tarem::qt {

// The user-interface thread's loop on Qt: the scheduled callbacks wait in order of their
// due time on one precise timer, armed for the earliest. Callbacks of equal due time run
// in the order they were scheduled.
class QtEventLoop final : public ui::EventLoop {
public:
    QtEventLoop();
    ~QtEventLoop() override;
    QtEventLoop(const QtEventLoop&) = delete;
    QtEventLoop& operator=(const QtEventLoop&) = delete;

    Handle schedule(int delayMs, Callback callback) override;
    void cancel(Handle handle) override;
    std::int64_t nowMs() const override { return clock_.elapsed(); }

    // Callbacks scheduled and not yet run or cancelled.
    std::size_t pending() const { return callbacks_.size(); }

private:
    using Queue = std::multimap<PreciseTimer::Clock::time_point, Handle>;
    struct Entry {
        Queue::iterator queued;
        Callback callback;
    };
    // Runs every callback that was due when the timer fired, earliest first.
    void runDue();
    // Sets the timer for the earliest callback, or stops it when none waits.
    void arm();

    Queue queue_;
    std::unordered_map<Handle, Entry> callbacks_;
    PreciseTimer timer_{[this] { runDue(); }};
    Handle next_ = 1;
    QElapsedTimer clock_;
};

} // namespace tarem::qt
