#pragma once

#include "bench/row.h"
#include "bench/scenarios.h"

#include <QStringList>

#include <vector>

namespace tarem::qt {
class SimulatorProcess;
}

namespace tarem::bench {

// What the scenario groups of one run share: the settings and the rows so far.
struct Run {
    const Settings& settings;
    std::vector<Row> rows;
    // The window model's CPU per exchange while polling, for the programs' comparison.
    double pollCpuPerExchange = 0;

    // Prints the row as done and keeps it.
    void add(Row row);
};

// Starts tarem-panel-sim with these options; says why on standard error when it does not.
bool StartPanel(qt::SimulatorProcess& panel, const Settings& settings, const QStringList& options);

// What the download and upgrade rows of the window model and of tarem-cli share
// (scenarios_transfer.cpp): the panel's options for a full archive of ArchiveRecords
// records, the file the window model's download writes, and the upgrade's image.
inline constexpr int ArchiveRecords = 1500;
QStringList ArchivePanelOptions();
QString DownloadedArchive(const Settings& settings);
QString UpgradeImageFile(const Settings& settings);

// The scenario groups, each adding its rows to the run.
void StatusRows(Run& run);   // scenarios_status.cpp
void WindowRows(Run& run);   // scenarios_window.cpp
void SearchRow(Run& run);    // scenarios_transfer.cpp
void DownloadRows(Run& run); // scenarios_transfer.cpp
void UpgradeRow(Run& run);   // scenarios_transfer.cpp
void ConfigRows(Run& run);   // scenarios_config.cpp
void ProgramRows(Run& run);  // scenarios_programs.cpp
void CliRows(Run& run);      // scenarios_cli.cpp

} // namespace tarem::bench
