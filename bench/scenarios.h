#pragma once

#include "bench/row.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tarem::bench {

struct Settings {
    QString simulator; // tarem-panel-sim
    QString cli;       // tarem-cli
    QString window;    // tarem-bench-window: the window under the offscreen platform
    QString mbpoll = QStringLiteral("mbpoll");
    QString workDir; // for the archive files and the firmware image
    int pollSeconds = 10;
    // The groups to run, all when empty: status, window, search, download, upgrade, config,
    // programs, cli, lock, timers.
    QStringList only;
};

// Runs every measurement, printing each row as it is done; returns the rows.
std::vector<Row> RunAll(const Settings& settings);

} // namespace tarem::bench
