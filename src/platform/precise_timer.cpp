#include "platform/precise_timer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace tarem::qt {

PreciseTimer::PreciseTimer(std::function<void()> onTimeout) : onTimeout_(std::move(onTimeout)) {
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&fallback_, &QTimer::timeout, &fallback_, [this] { expire(); });
}

PreciseTimer::~PreciseTimer() {
    notifier_.reset();
#ifdef __linux__
    if (fd_ >= 0) {
        ::close(fd_);
    }
#endif
}

// The timerfd and its notifier are made at the first start, when the event loop exists.
bool PreciseTimer::useTimerFd() {
#ifdef __linux__
    if (!fdTried_) {
        fdTried_ = true;
        fd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
        if (fd_ >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                             [this] { onReadable(); });
        }
    }
    return fd_ >= 0;
#else
    return false;
#endif
}

void PreciseTimer::startAt(Clock::time_point due) {
    active_ = true;
    fallback_.stop(); // only one of the two waits at a time
#ifdef __linux__
    // The steady clock is CLOCK_MONOTONIC, the timerfd's clock.
    if (useTimerFd()) {
        const auto ns = std::max<std::int64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(due.time_since_epoch()).count(),
            1); // zero would disarm it
        itimerspec when{};
        when.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
        when.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
        if (::timerfd_settime(fd_, TFD_TIMER_ABSTIME, &when, nullptr) == 0) {
            return;
        }
    }
#endif
    // Whole milliseconds, rounded up: never sooner than asked.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    fallback_.start(static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
}

void PreciseTimer::stop() {
    active_ = false;
    fallback_.stop();
#ifdef __linux__
    if (fd_ >= 0) {
        const itimerspec disarmed{};
        ::timerfd_settime(fd_, 0, &disarmed, nullptr);
        std::uint64_t expirations = 0;
        static_cast<void>(::read(fd_, &expirations, sizeof expirations));
    }
#endif
}

void PreciseTimer::onReadable() {
#ifdef __linux__
    // Readable only while an expiry waits to be read; a stop in between has read it.
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations) {
        return;
    }
#endif
    expire();
}

void PreciseTimer::expire() {
    if (!active_) {
        return;
    }
    active_ = false;
    onTimeout_();
}

} // namespace tarem::qt
