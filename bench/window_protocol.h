#pragma once

#include "bench/row.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <string>

namespace tarem::bench {

// What tarem-bench-window reports: how long it took to a shown window, its memory then,
// and the JSON result of its polling.
struct WindowRun {
    double startMs = 0;
    double shownRssMb = 0;
    QJsonObject result;
};

// tarem-bench-window from its start to its end, polling the panel on devicePath for
// pollSeconds, with its window hidden or shown; nothing when it did not run to its end.
std::optional<WindowRun> RunWindow(const QString& window, const QString& devicePath,
                                   int pollSeconds, bool hidden);

// A polling row from the window's JSON result, with the widgets redrawn at every exchange.
Row WindowPollingRow(std::string name, const QJsonObject& result, int pollSeconds);

} // namespace tarem::bench
