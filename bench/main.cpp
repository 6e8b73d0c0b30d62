// tarem-bench: what the tool adds to the waits of the line, through the real Qt serial port
// and event loop against tarem-panel-sim on a pseudo-terminal. A table on standard output,
// the same rows as JSON in a file.

#include "bench/scenarios.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// Every option but --help takes a value in the next word.
constexpr const char* Usage =
    "Usage: tarem-bench [--poll-seconds N] [--json FILE] [--sim PATH] [--cli PATH]\n"
    "                   [--mbpoll PATH] [--only GROUP,...]\n"
    "  --poll-seconds N  how long to poll cyclically (default 10; 60 for the full minute)\n"
    "  --json FILE       where to write the rows (default tarem-bench.json)\n"
    "  --sim, --cli, --mbpoll  the programs to use (default: this build's, and mbpoll)\n"
    "  --only GROUPS     only these of status, window, search, download, upgrade, config,\n"
    "                    programs, cli, lock, timers\n";

} // namespace

// Parses the options, runs the chosen groups, prints the table and writes the JSON file. It exits
// 0 when every row met its target, 1 when a row missed or there were no rows, and 2 on bad
// options, no temporary folder or an unwritable file.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    tarem::bench::Settings settings;
    // The built programs' paths are the defaults; --sim and --cli replace them.
    settings.simulator = QStringLiteral(TAREM_PANEL_SIM_PATH);
    settings.cli = QStringLiteral(TAREM_CLI_PATH);
#ifdef TAREM_BENCH_WINDOW_PATH
    settings.window = QStringLiteral(TAREM_BENCH_WINDOW_PATH);
#endif
    QString jsonPath = QStringLiteral("tarem-bench.json");
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QStringLiteral("--help")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        // An option in the last place has no value, so it is a usage error, whether or not it is
        // known.
        if (i + 1 == args.size()) {
            std::fputs(Usage, stderr);
            return 2;
        }
        // The pre-increment takes the value, and the loop then steps past it.
        const QString value = args[++i];
        if (a == QStringLiteral("--poll-seconds")) {
            bool ok = false;
            settings.pollSeconds = value.toInt(&ok);
            // A value that is not a number fails toInt with ok false, so "abc" is refused just as
            // 1 or 4000 is.
            if (!ok || settings.pollSeconds < 2 || settings.pollSeconds > 3600) {
                std::fputs("tarem-bench: --poll-seconds takes 2 to 3600\n", stderr);
                return 2;
            }
        } else if (a == QStringLiteral("--only")) {
            // Empty parts are dropped, so "status,,cli" names two groups; an empty list runs every
            // group.
            settings.only = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QStringLiteral("--json")) {
            jsonPath = value;
        } else if (a == QStringLiteral("--sim")) {
            settings.simulator = value;
        } else if (a == QStringLiteral("--cli")) {
            settings.cli = value;
        } else if (a == QStringLiteral("--mbpoll")) {
            settings.mbpoll = value;
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    // The folder and the files the groups write in it are removed when main returns.
    QTemporaryDir work;
    if (!work.isValid()) {
        std::fputs("tarem-bench: no temporary folder\n", stderr);
        return 2;
    }
    settings.workDir = work.path();

    std::printf("tarem-bench: %d s of polling; this takes a few minutes\n", settings.pollSeconds);
    const auto rows = tarem::bench::RunAll(settings);
    std::printf("\n");
    tarem::bench::PrintTable(rows);

    QJsonArray array;
    // With no rows, for example --only naming no known group, the run counts as missed and exits
    // 1.
    bool allMet = !rows.empty();
    for (const auto& r : rows) {
        array.append(r.json());
        allMet = allMet && r.met;
    }
    const QJsonObject doc{
        {"when", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {"machine",
         QSysInfo::prettyProductName() + QStringLiteral(", ") + QSysInfo::currentCpuArchitecture()},
        {"poll_seconds", settings.pollSeconds},
        {"line", QStringLiteral("pseudo-terminal: bytes take no line time")},
        {"rows", array},
    };
    QFile out(jsonPath);
    // The table is already printed when the file fails; only the exit status, 2, tells of it.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(QJsonDocument(doc).toJson()) < 0) {
        std::fprintf(stderr, "tarem-bench: cannot write %s\n", qPrintable(jsonPath));
        return 2;
    }
    std::printf("\nrows written to %s\n", qPrintable(jsonPath));
    return allMet ? 0 : 1;
}
