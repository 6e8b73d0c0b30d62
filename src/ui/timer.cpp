#include "ui/timer.h"

namespace tarem::ui {

void Timer::setInterval(int ms) {
    interval_ = ms;
    if (running_) {
        arm();
    }
}

void Timer::start() {
    running_ = true;
    arm();
}

void Timer::stop() {
    running_ = false;
    if (pending_ != 0) {
        loop_.cancel(pending_);
        pending_ = 0;
    }
}

void Timer::arm() {
    if (pending_ != 0) {
        loop_.cancel(pending_);
    }
    pending_ = loop_.schedule(interval_, [this] { tick(); });
}

void Timer::tick() {
    pending_ = 0;
    if (!running_) {
        return;
    }
    // Re-arm before the handler runs, so a handler that stops or restarts the timer wins.
    arm();
    if (onTick_) {
        // The handler may replace itself (a deferred action); call a copy.
        const Handler handler = onTick_;
        handler(*this);
    }
}

} // namespace tarem::ui
