#pragma once

#include "ui/event_loop.h"

#include <QElapsedTimer>
#include <QObject>

#include <unordered_map>

class QTimer;

namespace tarem::qt {

// The user-interface thread's loop on Qt: one precise single-shot QTimer per scheduled
// callback. Timers of equal due time fire in the order they were started.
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
    std::size_t pending() const { return timers_.size(); }

private:
    void fire(Handle handle);

    struct Entry {
        QTimer* timer;
        Callback callback;
    };
    QObject context_;
    std::unordered_map<Handle, Entry> timers_;
    Handle next_ = 1;
    QElapsedTimer clock_;
};

} // namespace tarem::qt
