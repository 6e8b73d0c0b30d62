/*
 * Runs callbacks in virtual time. queue_ orders them by due time and then by handle, so callbacks
 * due at the same time run in scheduling order, and dueTimes_ lets cancel find a key.
 */
#include "ui/virtual_event_loop.h"

#include <algorithm>

namespace tarem::ui {

EventLoop::Handle VirtualEventLoop::schedule(int delayMs, Callback callback) {
    const Handle h = next_++;
    // A negative delay counts as zero. During advance, a delay of 0 runs in the same advance.
    const std::int64_t due = now_ + std::max(delayMs, 0);
    queue_.emplace(Key{due, h}, std::move(callback));
    dueTimes_.emplace(h, due);
    return h;
}

void VirtualEventLoop::cancel(Handle handle) {
    const auto it = dueTimes_.find(handle);
    if (it == dueTimes_.end()) {
        return;
    }
    queue_.erase(Key{it->second, handle});
    dueTimes_.erase(it);
}

void VirtualEventLoop::advance(std::int64_t ms) {
    const std::int64_t target = now_ + std::max<std::int64_t>(ms, 0);
    while (!queue_.empty() && queue_.begin()->first.first <= target) {
        // Each callback is removed before it runs, so it may schedule or cancel, and now_ equals
        // its due time while it runs.
        auto node = queue_.extract(queue_.begin());
        dueTimes_.erase(node.key().second);
        now_ = node.key().first;
        node.mapped()();
    }
    now_ = target;
}

bool VirtualEventLoop::advanceUntil(const std::function<bool()>& predicate, std::int64_t limitMs) {
    for (std::int64_t i = 0; i < limitMs && !predicate(); ++i) {
        advance(1);
    }
    return predicate();
}

} // namespace tarem::ui
