#pragma once

#include <cstdint>
#include <functional>

namespace tarem::ui {

// The user-interface thread's loop. Everything in the core runs from callbacks
// scheduled here, so a test drives the whole tool in virtual time.
class EventLoop {
public:
    using Callback = std::function<void()>;
    using Handle = std::uint64_t;

    virtual ~EventLoop() = default;

    // Runs the callback once, delayMs from now. Callbacks due at the same time run in
    // the order they were scheduled.
    virtual Handle schedule(int delayMs, Callback callback) = 0;
    // Cancels a scheduled callback; cancelling one that ran or was cancelled does nothing.
    virtual void cancel(Handle handle) = 0;
    // Milliseconds since the loop started.
    virtual std::int64_t nowMs() const = 0;

    // Runs the callback on the user-interface thread as soon as possible.
    void post(Callback callback) { schedule(0, std::move(callback)); }
};

} // namespace tarem::ui
