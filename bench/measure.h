#pragma once

#include "bench/rig.h"
#include "bench/row.h"

#include <functional>
#include <string>

namespace tarem::bench {

// Clicks, runs the rig until the window model is idle again (at most timeoutMs) and fills
// the row: the requests against the schedule, the CPU time and where the time went.
Row Measure(Rig& rig, std::string name, const Schedule& s, double answerMs,
            const std::function<void()>& click, int timeoutMs);

} // namespace tarem::bench
