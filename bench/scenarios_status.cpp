// The status group: one status read and cyclic polling through the window model.

#include "bench/groups.h"
#include "bench/measure.h"
#include "bench/statistics.h"
#include "bench/usage.h"
#include "bench/waits.h"
#include "platform/simulator_process.h"

#include <cstddef>
#include <vector>

namespace tarem::bench {

void StatusRows(Run& run) {
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings, {})) {
        return;
    }
    Rig rig(panel.devicePath(), false);
    auto& status = rig.form().status;
    Row read = Measure(
        rig, "status read", {0, AnsweredExchangeMs, 0}, Answered, [&] { status.BUTT_A1.click(); },
        5000);
    TargetOverhead(read);
    run.add(read);

    // Polling: started, run for the chosen time, stopped; each request's spacing.
    const std::size_t before = rig.port().writes().size();
    // Counts and usage taken before polling, so the writes, notes, CPU and port open/close time
    // below cover only the polling, not the single read above.
    const std::size_t notesBefore = rig.port().notes().size();
    const Usage u0 = ReadUsage(RUSAGE_SELF);
    const double port0 = rig.port().openCloseCpuMs();
    const auto t0 = Clock::now();
    // With CB_X0 checked the same button starts cyclic polling, and its second click stops it.
    status.CB_X0.setChecked(true);
    status.BUTT_A1.click();
    rig.runFor(run.settings.pollSeconds * 1000);
    status.BUTT_A1.click(); // "СТОП"
    rig.runUntilIdle(5000);
    const auto t1 = Clock::now();
    const Usage u1 = ReadUsage(RUSAGE_SELF);
    std::vector<double> writes;
    for (std::size_t k = before; k < rig.port().writes().size(); ++k) {
        // Write times as ms from t0, the form PollingRow takes.
        writes.push_back(Ms(rig.port().writes()[k] - t0));
    }
    Row poll =
        PollingRow("cyclic polling: request spacing", writes, {u1.cpuMs - u0.cpuMs, u1.peakRssMb},
                   Ms(t1 - t0), run.settings.pollSeconds);
    poll.note +=
        "\n" + Split(rig.port().notes(), notesBefore, AnswerDelayMs + SilenceMs, PollIntervalMs);
    poll.portCpuMs = rig.port().openCloseCpuMs() - port0;
    poll.notePortCpu();
    // Stored for ProgramRows, which limits it to twice mbpoll's polling CPU per exchange.
    run.pollCpuPerExchange = poll.cpuPerExchangeMs();
    run.add(poll);
}

} // namespace tarem::bench
