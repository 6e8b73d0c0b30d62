/*
 * Measures one action of the window model on the rig. The port's write log, its notes and the
 * process's usage only grow across a rig's life, so their sizes and values are taken before the
 * click. The event loop then runs until the model is idle, and only the writes made since are
 * compared with the schedule. Wall time, CPU, peak memory and the port's open and close CPU are
 * taken as differences too.
 */
#include "bench/measure.h"

#include "bench/statistics.h"
#include "bench/usage.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace tarem::bench {

Row Measure(Rig& rig, std::string name, const Schedule& s, double answerMs,
            const std::function<void()>& click, int timeoutMs) {
    Row row;
    row.name = std::move(name);
    // Earlier measurements on the same rig leave their writes here; this index divides them from
    // this action's.
    const std::size_t before = rig.port().writes().size();
    const std::size_t notesBefore = rig.port().notes().size();
    const Usage u0 = ReadUsage(RUSAGE_SELF);
    const double port0 = rig.port().openCloseCpuMs();
    const auto t0 = Clock::now();
    click();
    const bool ended = rig.runUntilIdle(timeoutMs);
    const auto t1 = Clock::now();
    const Usage u1 = ReadUsage(RUSAGE_SELF);
    const std::vector<Clock::time_point> writes(rig.port().writes().begin() +
                                                    static_cast<std::ptrdiff_t>(before),
                                                rig.port().writes().end());
    // The per-exchange overheads are measured up to the idle moment t1, against the schedule s.
    const auto over = Overheads(writes, t1, s);
    row.exchanges = writes.size();
    row.measuredMs = Ms(t1 - t0);
    row.mandatedMs = s.totalMs(writes.size());
    row.overheadMedianMs = Median(over);
    row.overheadP95Ms = Percentile95(over);
    row.cpuMs = u1.cpuMs - u0.cpuMs;
    row.peakRssMb = u1.peakRssMb;
    row.note = Split(rig.port().notes(), notesBefore, answerMs, s.intervalMs);
    row.portCpuMs = rig.port().openCloseCpuMs() - port0;
    row.notePortCpu();
    // A timeout replaces the note written above and makes the row missed, whatever the exchanges
    // show.
    if (!ended) {
        row.note = "did not end within " + std::to_string(timeoutMs) + " ms";
        row.met = false;
    }
    return row;
}

} // namespace tarem::bench
