#include "platform/qt_event_loop.h"

#include <algorithm>
#include <chrono>

namespace tarem::qt {

QtEventLoop::QtEventLoop() {
    clock_.start();
}

QtEventLoop::~QtEventLoop() = default;

ui::EventLoop::Handle QtEventLoop::schedule(int delayMs, Callback callback) {
    const Handle handle = next_++;
    const auto due = PreciseTimer::Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0));
    // After any of equal due time: they run in the order they were scheduled.
    const auto queued = queue_.emplace(due, handle);
    callbacks_.emplace(handle, Entry{queued, std::move(callback)});
    if (queued == queue_.begin()) {
        arm();
    }
    return handle;
}

void QtEventLoop::cancel(Handle handle) {
    const auto it = callbacks_.find(handle);
    if (it == callbacks_.end()) {
        return;
    }
    const bool first = it->second.queued == queue_.begin();
    queue_.erase(it->second.queued);
    callbacks_.erase(it);
    if (first) {
        arm();
    }
}

void QtEventLoop::runDue() {
    // Callbacks scheduled while these run wait for the next pass of the event loop, as
    // the loop's other events do.
    const auto now = PreciseTimer::Clock::now();
    while (!queue_.empty() && queue_.begin()->first <= now) {
        const Handle handle = queue_.begin()->second;
        queue_.erase(queue_.begin());
        auto node = callbacks_.extract(handle);
        // Armed for the rest before the callback runs: it may open a dialog whose own
        // event loop must keep the other callbacks on time.
        arm();
        if (node.mapped().callback) {
            node.mapped().callback();
        }
    }
    arm();
}

void QtEventLoop::arm() {
    if (queue_.empty()) {
        timer_.stop();
    } else {
        timer_.startAt(queue_.begin()->first);
    }
}

} // namespace tarem::qt
