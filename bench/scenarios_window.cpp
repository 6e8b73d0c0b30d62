// The window's group: tarem-bench-window run against the simulated panel.

#include "bench/groups.h"
#include "bench/window_protocol.h"
#include "platform/simulator_process.h"

#include <cstdio>

namespace tarem::bench {

// The window, as tarem-service builds it, under the offscreen platform in a process of
// its own: its start to a shown window and its peak memory, then cyclic polling with
// every widget redrawing.
void WindowRows(Run& run) {
    if (run.settings.window.isEmpty()) {
        std::fputs("tarem-bench: built without the window; no window rows\n", stderr);
        return;
    }
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings, {})) {
        return;
    }
    const auto shown = RunWindow(run.settings.window, QString::fromStdString(panel.devicePath()),
                                 run.settings.pollSeconds, false);
    if (!shown) {
        return;
    }
    Row start;
    start.name = "window: start to a shown window";
    start.measuredMs = shown->startMs;
    start.peakRssMb = shown->shownRssMb;
    start.require("shown within 500 ms", start.measuredMs < 500);
    run.add(start);

    Row poll = WindowPollingRow("window: cyclic polling", shown->result, run.settings.pollSeconds);
    poll.require("CPU per exchange <= 2 ms", poll.cpuPerExchangeMs() <= 2);
    poll.require("peak RSS < 80 MB", poll.peakRssMb < 80);
    run.add(poll);

    if (const auto hidden =
            RunWindow(run.settings.window, QString::fromStdString(panel.devicePath()),
                      run.settings.pollSeconds, true)) {
        Row quiet = WindowPollingRow("window: polling, window hidden", hidden->result,
                                     run.settings.pollSeconds);
        char note[120];
        std::snprintf(note, sizeof note, "\ndrawing takes %.2f ms of CPU per exchange",
                      poll.cpuPerExchangeMs() - quiet.cpuPerExchangeMs());
        quiet.note += note;
        quiet.target = "(the same without drawing)";
        quiet.met = true;
        run.add(quiet);
    }
}

} // namespace tarem::bench
