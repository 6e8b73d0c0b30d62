/*
 * Runs tarem-bench-window as a child process on the offscreen platform and turns what it prints
 * into a polling row. RunWindow times the child from its start to its first line ("shown" and the
 * peak memory), then waits for it to end and parses the JSON object it printed after that line.
 * WindowPollingRow rebuilds the request times, cost and wall time for PollingRow, then adds the
 * widgets repainted at every exchange and the port's open/close CPU time.
 */
#include "bench/window_protocol.h"

#include "bench/statistics.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <cstdio>
#include <utility>
#include <vector>

namespace tarem::bench {

// tarem-bench-window from its start to its end, polling the panel.
std::optional<WindowRun> RunWindow(const QString& program, const QString& devicePath,
                                   int pollSeconds, bool hidden) {
    QProcess window;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{devicePath, QString::number(pollSeconds)};
    if (hidden) {
        arguments << QStringLiteral("hidden");
    }
    const auto t0 = Clock::now();
    window.start(program, arguments);
    QByteArray shown;
    // Reads up to the end of the first line. Each wait allows 10 s of silence, and a timeout ends
    // the loop with a partial line, which the startsWith check below rejects.
    while (!shown.endsWith('\n') && window.waitForReadyRead(10000)) {
        shown += window.readLine();
    }
    const auto t1 = Clock::now();
    // The child polls for pollSeconds and then for half a second more, so the wait allows 20 s
    // beyond the polling.
    const bool finished = window.waitForFinished(pollSeconds * 1000 + 20000);
    // mid(6) drops the "shown " prefix, so "shown 48.3\n" gives 48.3. Standard output read here is
    // whatever followed that line.
    WindowRun run{Ms(t1 - t0), shown.mid(6).trimmed().toDouble(),
                  QJsonDocument::fromJson(window.readAllStandardOutput()).object()};
    if (!shown.startsWith("shown ") || !finished || run.result.isEmpty()) {
        std::fputs("tarem-bench: the window did not run to its end\n", stderr);
        return std::nullopt;
    }
    return run;
}

Row WindowPollingRow(std::string name, const QJsonObject& result, int pollSeconds) {
    std::vector<double> writes;
    for (const QJsonValue& at : result[QStringLiteral("writes_ms")].toArray()) {
        writes.push_back(at.toDouble());
    }
    Row row = PollingRow(std::move(name), writes,
                         {result[QStringLiteral("cpu_ms")].toDouble(),
                          result[QStringLiteral("peak_rss_mb")].toDouble()},
                         result[QStringLiteral("wall_ms")].toDouble(), pollSeconds);
    // What is redrawn at every exchange: the widgets painted at least once per
    // exchange (the others were painted by the start and the stop of polling).
    const QJsonObject paints = result[QStringLiteral("paints")].toObject();
    std::string redrawn;
    for (auto it = paints.begin(); it != paints.end(); ++it) {
        // A widget painted 25 times over 10 exchanges gives 2.5 and is listed as "name 2.5". With
        // no exchanges the quotient is infinite or NaN, which the exchanges test keeps out.
        const double perExchange = it.value().toDouble() / static_cast<double>(row.exchanges);
        if (row.exchanges > 0 && perExchange >= 1) {
            char entry[96];
            std::snprintf(entry, sizeof entry, "%s%s %.1f", redrawn.empty() ? "" : ", ",
                          it.key().toUtf8().constData(), perExchange);
            redrawn += entry;
        }
    }
    if (!redrawn.empty()) {
        row.note += "\npaints per exchange: " + redrawn;
    }
    row.portCpuMs = result[QStringLiteral("port_open_close_cpu_ms")].toDouble();
    row.notePortCpu();
    return row;
}

} // namespace tarem::bench
