#include "platform/qt_event_loop.h"

#include <QTimer>

#include <algorithm>

namespace tarem::qt {

QtEventLoop::QtEventLoop() {
    clock_.start();
}

// The timers are children of context_ and go with it.
QtEventLoop::~QtEventLoop() = default;

ui::EventLoop::Handle QtEventLoop::schedule(int delayMs, Callback callback) {
    const Handle handle = next_++;
    auto* timer = new QTimer(&context_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &context_, [this, handle] { fire(handle); });
    timers_.emplace(handle, Entry{timer, std::move(callback)});
    timer->start(std::max(delayMs, 0));
    return handle;
}

void QtEventLoop::cancel(Handle handle) {
    const auto it = timers_.find(handle);
    if (it == timers_.end()) {
        return;
    }
    it->second.timer->stop();
    it->second.timer->deleteLater();
    timers_.erase(it);
}

void QtEventLoop::fire(Handle handle) {
    const auto it = timers_.find(handle);
    if (it == timers_.end()) {
        return;
    }
    // Take the callback out first: it may schedule or cancel other callbacks.
    Callback callback = std::move(it->second.callback);
    it->second.timer->deleteLater();
    timers_.erase(it);
    if (callback) {
        callback();
    }
}

} // namespace tarem::qt
