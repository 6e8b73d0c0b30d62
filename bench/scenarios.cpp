// The run: the registry of the scenario groups by name, run in its order, and what the
// groups share.

#include "bench/scenarios.h"

#include "bench/groups.h"
#include "bench/machine_probes.h"
#include "platform/simulator_process.h"

#include <cstdio>
#include <string>
#include <utility>

namespace tarem::bench {

namespace {

struct Group {
    const char* name;
    void (*rows)(Run& run);
};

// Every group, in the order a full run takes them.
constexpr Group Groups[] = {
    {"status", StatusRows},
    {"window", WindowRows},
    {"search", SearchRow},
    {"download", DownloadRows},
    {"upgrade", UpgradeRow},
    {"config", ConfigRows},
    {"programs", ProgramRows},
    {"cli", CliRows},
    {"lock", [](Run& run) { LockRows([&run](Row row) { run.add(std::move(row)); }); }},
    {"timers", [](Run& run) { TimerRows([&run](Row row) { run.add(std::move(row)); }); }},
};

} // namespace

void Run::add(Row row) {
    std::printf("  %-34s done: %.0f ms\n", row.name.c_str(), row.measuredMs);
    std::fflush(stdout);
    rows.push_back(std::move(row));
}

bool StartPanel(qt::SimulatorProcess& panel, const Settings& settings, const QStringList& options) {
    std::string error;
    if (!panel.start(settings.simulator, options, error)) {
        std::fprintf(stderr, "tarem-bench: tarem-panel-sim did not start: %s\n", error.c_str());
        return false;
    }
    return true;
}

std::vector<Row> RunAll(const Settings& settings) {
    Run run{settings, {}, 0};
    for (const Group& group : Groups) {
        if (settings.only.isEmpty() || settings.only.contains(QLatin1String(group.name))) {
            group.rows(run);
        }
    }
    return std::move(run.rows);
}

} // namespace tarem::bench
