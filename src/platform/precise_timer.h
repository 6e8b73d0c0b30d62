#pragma once

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace tarem::qt {

// A one-shot timer of the Qt event loop that fires when its time has come. A QTimer's wait
// ends in poll(), and for a poll() of T the kernel may wake the program up to T / 1000
// later (1 ms on a 1000 ms wait, 0.2 ms on the 200 ms silence); on Linux this timer waits
// on a timerfd instead, which the kernel wakes on time. Elsewhere, or when no timerfd can
// be had, it is a precise QTimer.
class PreciseTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit PreciseTimer(std::function<void()> onTimeout);
    ~PreciseTimer();
    PreciseTimer(const PreciseTimer&) = delete;
    PreciseTimer& operator=(const PreciseTimer&) = delete;

    // Fires once, this long from now; a started timer starts again.
    void start(int delayMs) { startAt(Clock::now() + std::chrono::milliseconds(delayMs)); }
    // Fires once at this time, at once when it has passed.
    void startAt(Clock::time_point due);
    void stop();
    bool isActive() const { return active_; }

private:
    bool useTimerFd();
    void onReadable();
    void expire();

    std::function<void()> onTimeout_;
    bool active_ = false;
    int fd_ = -1;
    bool fdTried_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer fallback_;
};

} // namespace tarem::qt
