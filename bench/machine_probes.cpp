#include "bench/machine_probes.h"

#include "bench/statistics.h"
#include "bench/usage.h"
#include "platform/precise_timer.h"

#include <QEventLoop>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <string>
#include <time.h>
#include <vector>

namespace tarem::bench {

// Qt SerialPort takes a UUCP lock file in /run/lock (/var/lock) at every open and drops
// it at every close, and the rules open and close the port for every exchange: what one
// lock and unlock cost in that folder, against the same on a tmpfs.
void LockRows(const std::function<void(Row)>& add) {
    constexpr int Cycles = 50;
    for (const QString& folder : {QStringLiteral("/run/lock"), QStringLiteral("/dev/shm")}) {
        const QString path = folder + QStringLiteral("/LCK..tarem-bench-probe");
        const Usage u0 = ReadUsage(RUSAGE_SELF);
        const auto t0 = Clock::now();
        bool ok = true;
        for (int i = 0; i < Cycles && ok; ++i) {
            QLockFile lock(path);
            ok = lock.tryLock(0);
            lock.unlock();
        }
        const auto t1 = Clock::now();
        const Usage u1 = ReadUsage(RUSAGE_SELF);
        Row row;
        row.name = "lock file in " + folder.toStdString();
        row.exchanges = Cycles;
        row.measuredMs = Ms(t1 - t0);
        row.cpuMs = u1.cpuMs - u0.cpuMs;
        row.peakRssMb = u1.peakRssMb;
        row.met = ok;
        row.target = "(lock and unlock, as at each open and close of the port)";
        char note[120];
        std::snprintf(note, sizeof note, "%.2f ms of wall time per lock and unlock",
                      row.measuredMs / Cycles);
        row.note = note;
        add(row);
    }
}
// How late a wake-up comes on this machine for the waits an exchange is made of: the
// tool's timer (a timerfd), a precise QTimer (its wait ends in poll(), which the kernel
// may end up to 0.1 % late) and clock_nanosleep, the kernel's own floor. Every exchange
// waits three or four times.
void TimerRows(const std::function<void(Row)>& add) {
    for (const int waitMs : {5, 200, 1000}) {
        const int count = waitMs >= 1000 ? 5 : 20;
        std::vector<double> kernel;
        std::vector<double> qtTimer;
        std::vector<double> tool;
        for (int i = 0; i < count; ++i) {
            const timespec wait{waitMs / 1000, (waitMs % 1000) * 1'000'000L};
            const auto k0 = Clock::now();
            clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, nullptr);
            kernel.push_back(Ms(Clock::now() - k0) - waitMs);

            QEventLoop events;
            QTimer t;
            t.setSingleShot(true);
            t.setTimerType(Qt::PreciseTimer);
            QObject::connect(&t, &QTimer::timeout, &events, &QEventLoop::quit);
            const auto q0 = Clock::now();
            t.start(waitMs);
            events.exec();
            qtTimer.push_back(Ms(Clock::now() - q0) - waitMs);

            qt::PreciseTimer precise([&events] { events.quit(); });
            const auto p0 = Clock::now();
            precise.start(waitMs);
            events.exec();
            tool.push_back(Ms(Clock::now() - p0) - waitMs);
        }
        Row row;
        row.name = "wake-up after " + std::to_string(waitMs) + " ms";
        row.exchanges = static_cast<std::size_t>(count);
        row.overheadMedianMs = Median(tool);
        row.overheadP95Ms = Percentile95(tool);
        row.measuredMs = waitMs + row.overheadMedianMs;
        row.mandatedMs = waitMs;
        row.target = "(how late the tool's timer wakes it)";
        char note[200];
        std::snprintf(note, sizeof note,
                      "late (median, 95th percentile): a precise QTimer %.2f, %.2f ms; "
                      "clock_nanosleep %.2f, %.2f ms",
                      Median(qtTimer), Percentile95(qtTimer), Median(kernel), Percentile95(kernel));
        row.note = note;
        add(row);
    }
}

} // namespace tarem::bench
