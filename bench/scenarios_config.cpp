// The configuration group: the loop attributes read and the matrix write through the
// window model.

#include "bench/groups.h"
#include "bench/measure.h"
#include "bench/statistics.h"
#include "bench/waits.h"
#include "platform/simulator_process.h"

namespace tarem::bench {

void ConfigRows(Run& run) {
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings, {})) {
        return;
    }
    Rig rig(panel.devicePath(), false);
    Row loops = Measure(
        rig, "loop attributes read (128)", {20, AnsweredExchangeMs, 20}, Answered,
        [&] { rig.form().loops.BUTT_C1.click(); }, 30000);
    TargetOverhead(loops);
    run.add(loops);
    Row matrix = Measure(
        rig, "matrix write", {20, AnsweredExchangeMs, 20}, Answered,
        [&] { rig.form().aspt.TeButton1.click(); }, 30000);
    TargetOverhead(matrix);
    run.add(matrix);
}

} // namespace tarem::bench
