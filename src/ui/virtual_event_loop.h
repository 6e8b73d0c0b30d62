#pragma once

#include "ui/event_loop.h"

#include <map>
#include <unordered_map>
#include <utility>

namespace tarem::ui {

// Event loop in virtual time for tests: nothing happens until advance() is called.
class VirtualEventLoop final : public EventLoop {
public:
    Handle schedule(int delayMs, Callback callback) override;
    void cancel(Handle handle) override;
    std::int64_t nowMs() const override { return now_; }

    // Moves time forward by ms, running every callback that falls due, in time order.
    void advance(std::int64_t ms);
    // Advances in 1 ms steps until the predicate holds or limitMs have passed;
    // returns whether the predicate holds.
    bool advanceUntil(const std::function<bool()>& predicate, std::int64_t limitMs);
    // Runs everything due now without moving time.
    void runDue() { advance(0); }
    bool idle() const { return queue_.empty(); }

private:
    using Key = std::pair<std::int64_t, Handle>; // due time, arming order
    std::map<Key, Callback> queue_;
    std::unordered_map<Handle, std::int64_t> dueTimes_;
    std::int64_t now_ = 0;
    Handle next_ = 1;
};

} // namespace tarem::ui
