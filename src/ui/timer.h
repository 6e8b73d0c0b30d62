#pragma once

#include "ui/event_loop.h"
#include "ui/object.h"

namespace tarem::ui {

// A periodic timer on the event loop. start() starts it or restarts the countdown;
// setting the interval of a running timer restarts its countdown.
class Timer final : public Object {
public:
    Timer(std::string name, EventLoop& loop, int intervalMs)
        : Object(std::move(name)), loop_(loop), interval_(intervalMs) {}
    ~Timer() override { stop(); }

    int interval() const { return interval_; }
    void setInterval(int ms);
    void start();
    void stop();
    bool running() const { return running_; }

    // The tick handler runs with the timer itself as the sender.
    void setOnTick(Handler handler) { onTick_ = std::move(handler); }
    const Handler& onTick() const { return onTick_; }

private:
    void arm();
    void tick();

    EventLoop& loop_;
    int interval_;
    bool running_ = false;
    EventLoop::Handle pending_ = 0;
    Handler onTick_;
};

} // namespace tarem::ui
