/*
 * Runs timers and descriptor watches on one thread. run() polls every watched descriptor with a
 * timeout until the earliest timer, calls the callbacks of those readable, hung up or in error,
 * then fires due timers, and repeats until quit_. Timers sit in a map ordered by due time and then
 * handle, so equal due times fire in the order armed; dueTimes_ maps each handle back to its key
 * for cancel(). Times are steady-clock milliseconds since construction.
 */
#include "sim/posix_event_loop.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <vector>

namespace tarem::sim {

PosixEventLoop::PosixEventLoop() : start_(std::chrono::steady_clock::now()) {}

std::int64_t PosixEventLoop::nowMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

ui::EventLoop::Handle PosixEventLoop::schedule(int delayMs, Callback callback) {
    const Handle h = next_++;
    // A negative delay is treated as zero.
    const std::int64_t due = nowMs() + std::max(delayMs, 0);
    timers_.emplace(Key{due, h}, std::move(callback));
    dueTimes_.emplace(h, due);
    return h;
}

void PosixEventLoop::cancel(Handle handle) {
    const auto it = dueTimes_.find(handle);
    // Cancelling an unknown or already fired handle does nothing.
    if (it == dueTimes_.end()) {
        return;
    }
    timers_.erase(Key{it->second, handle});
    dueTimes_.erase(it);
}

void PosixEventLoop::watch(int fd, Callback onReadable) {
    watches_[fd] = std::move(onReadable);
}

void PosixEventLoop::unwatch(int fd) {
    watches_.erase(fd);
}

void PosixEventLoop::runDueTimers() {
    const std::int64_t now = nowMs();
    while (!quit_ && !timers_.empty() && timers_.begin()->first.first <= now) {
        // Removed before the call, so the callback may schedule or cancel timers, and cancelling
        // its own handle is a no-op.
        auto node = timers_.extract(timers_.begin());
        dueTimes_.erase(node.key().second);
        node.mapped()();
    }
}

int PosixEventLoop::msUntilNextTimer() const {
    if (timers_.empty()) {
        return -1;
    }
    const std::int64_t wait = timers_.begin()->first.first - nowMs();
    // -1 makes poll wait without end; an overdue timer gives 0, and waits are capped at one
    // minute.
    return static_cast<int>(std::clamp<std::int64_t>(wait, 0, 60'000));
}

void PosixEventLoop::run() {
    while (!quit_) {
        std::vector<pollfd> fds;
        fds.reserve(watches_.size());
        for (const auto& [fd, fn] : watches_) {
            fds.push_back(pollfd{fd, POLLIN, 0});
        }
        const int ready = ::poll(fds.data(), fds.size(), msUntilNextTimer());
        // An interrupted poll counts as a wakeup; any other error ends run().
        if (ready < 0 && errno != EINTR) {
            return;
        }
        for (const pollfd& p : fds) {
            if (quit_) {
                break;
            }
            if ((p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                // Copy: the callback may unwatch its own descriptor.
                const auto it = watches_.find(p.fd);
                if (it != watches_.end()) {
                    const Callback fn = it->second;
                    fn();
                }
            }
        }
        runDueTimers();
    }
}

} // namespace tarem::sim
