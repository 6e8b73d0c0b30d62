// The programs group: mbpoll, the CPU anchor, against tarem-cli run as a program.

#include "bench/child_process.h"
#include "bench/groups.h"
#include "bench/statistics.h"
#include "platform/simulator_process.h"

#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tarem::bench {

namespace {

// tarem-cli status --watch, the real program polling the panel: what its process costs
// per exchange while it polls, from the kernel's counts for it between its first result
// line and its last (so its start and exit are left out), and the spacing of its result
// lines against the mandated spacing of the requests, as for the model's polling.
Row cliWatchRow(const Settings& settings, const QString& port) {
    // Per-exchange limits for the watch loop alone, checked by the two requirements near the end
    // of the row.
    constexpr long SwitchesTarget = 10;
    constexpr double CpuTargetMs = 1.5;
    QProcess cli;
    // Standard error goes straight to the bench's own, so only standard output, the JSON result
    // lines, is read below.
    cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto t0 = Clock::now();
    cli.start(settings.cli, {QStringLiteral("--port"), port, QStringLiteral("--json"),
                             QStringLiteral("status"), QStringLiteral("--watch")});
    const bool started = cli.waitForStarted(5000);
    // The pid is taken even if the start failed; every later use of it sits behind started.
    const auto pid = static_cast<pid_t>(cli.processId());
    std::vector<double> lines; // when each result line came, ms from the start
    std::size_t failed = 0;
    std::optional<ProcessCost> first;
    std::optional<ProcessCost> last;
    // A hard stop five seconds past the poll time, in case result lines come too slowly to span
    // it.
    const auto deadline = t0 + std::chrono::seconds(settings.pollSeconds + 5);
    // Reading ends when the lines span the poll time from first to last, the deadline passes, or
    // no output comes for 5 s.
    while (started && Clock::now() < deadline &&
           (lines.empty() || lines.back() - lines.front() < settings.pollSeconds * 1000.0) &&
           cli.waitForReadyRead(5000)) {
        // The first line's kernel counts go into first and every later line's counts overwrite
        // last, so after the loop the pair brackets the polling between the first and the last
        // result line.
        while (cli.canReadLine()) {
            const QByteArray line = cli.readLine();
            lines.push_back(Ms(Clock::now() - t0));
            // A line counts as failed unless it contains the exact text "ok":true.
            failed += line.contains("\"ok\":true") ? 0 : 1;
            (first ? last : first) = ReadProcessCost(pid);
        }
    }
    bool stopped = false;
    // SIGINT stands in for Ctrl+C; a clean stop is a normal exit with code 0 within 10 s,
    // otherwise the process is killed and the run marked unclean below.
    if (started) {
        ::kill(pid, SIGINT); // as the technician's Ctrl+C
        stopped = cli.waitForFinished(10000) && cli.exitStatus() == QProcess::NormalExit &&
                  cli.exitCode() == 0;
        if (!stopped) {
            cli.kill();
            cli.waitForFinished(5000);
        }
    }

    // Exchanges are the gaps between result lines, the same span the cost covers: 101 lines give
    // 100 exchanges.
    const std::size_t exchanges = lines.empty() ? 0 : lines.size() - 1;
    // Without both counts the cost stays zero and the clean-run check at the end fails the row.
    const ProcessCost cost =
        first && last ? ProcessCost{last->cpuMs - first->cpuMs,
                                    last->voluntarySwitches - first->voluntarySwitches,
                                    last->involuntarySwitches - first->involuntarySwitches}
                      : ProcessCost{};
    const double wallMs = lines.empty() ? 0 : lines.back() - lines.front();
    // PollingRow's target text and verdict are reset next, so the row is judged only by the
    // requirements added below and the clean-run check.
    Row row = PollingRow("tarem-cli status --watch", lines, {cost.cpuMs, 0}, wallMs,
                         settings.pollSeconds);
    // Replaces PollingRow's count of lines with the count of gaps.
    row.exchanges = exchanges;
    row.target.clear();
    row.met = true;
    // For example, 400 voluntary switches over 100 exchanges give 4.0, within the limit of 10.
    const double perExchange =
        exchanges > 0 ? static_cast<double>(cost.voluntarySwitches) / static_cast<double>(exchanges)
                      : 0;
    const double involuntary = exchanges > 0 ? static_cast<double>(cost.involuntarySwitches) /
                                                   static_cast<double>(exchanges)
                                             : 0;
    char note[200];
    std::snprintf(note, sizeof note,
                  "\nthe tarem-cli process per exchange: %.1f voluntary context switches "
                  "(%.1f involuntary), %.3f ms CPU",
                  perExchange, involuntary, row.cpuPerExchangeMs());
    row.note += note;
    row.switchesPerExchange = perExchange;
    char target[80];
    std::snprintf(target, sizeof target, "<= %ld voluntary context switches per exchange",
                  SwitchesTarget);
    row.require(target, exchanges > 0 && perExchange <= SwitchesTarget);
    std::snprintf(target, sizeof target, "<= %.1f ms CPU per exchange", CpuTargetMs);
    row.require(target, exchanges > 0 && row.cpuPerExchangeMs() <= CpuTargetMs);
    // Any sign of an unclean run fails the row whatever the targets gave; the note names the first
    // cause in the order tested.
    if (!started || !first || !last || failed > 0 || !stopped) {
        row.note += "\nthe run was not clean: ";
        row.note += !started          ? "tarem-cli did not start"
                    : !first || !last ? "too few result lines, or no counts from /proc"
                    : failed > 0      ? std::to_string(failed) + " failed exchanges"
                                      : "no clean exit after Ctrl+C";
        row.met = false;
    }
    return row;
}

} // namespace

void ProgramRows(Run& run) {
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings, {})) {
        return;
    }
    const QString port = QString::fromStdString(panel.devicePath());
    // Arguments shared by both mbpoll runs: RTU mode, slave address 247, 9600 baud, no parity, 32
    // registers from register 1.
    const QStringList mbpollRead{
        QStringLiteral("-m"), QStringLiteral("rtu"),  QStringLiteral("-a"), QStringLiteral("247"),
        QStringLiteral("-b"), QStringLiteral("9600"), QStringLiteral("-P"), QStringLiteral("none"),
        QStringLiteral("-r"), QStringLiteral("1"),    QStringLiteral("-c"), QStringLiteral("32")};
    // With -1 mbpoll polls once and exits, so its CPU includes its whole start and exit.
    const ChildRun one = RunChild(run.settings.mbpoll, mbpollRead + QStringList{"-1", port});
    Row mbpoll = ChildRow("mbpoll: status read, one process", one, 1);
    mbpoll.target = "the CPU anchor";
    run.add(mbpoll);

    // mbpoll polling every 100 ms: its CPU per exchange once its start is shared out.
    const ChildRun many =
        RunChild(run.settings.mbpoll, mbpollRead + QStringList{"-l", "100", port}, 3000);
    // Each poll prints a "[1]:" line for the first register, so counting that text counts the
    // completed polls.
    const auto polls = static_cast<std::size_t>(many.output.count("[1]:"));
    Row mbpollPoll = ChildRow("mbpoll: polling every 100 ms", many, polls);
    mbpollPoll.met = polls > 0;
    // mbpoll's CPU per poll with its start spread over all polls; a zero anchor skips the check
    // below.
    const double anchor = mbpollPoll.cpuPerExchangeMs();
    mbpollPoll.target = "the CPU anchor per exchange";
    run.add(mbpollPoll);

    // Finds the polling row StatusRows added earlier in this run, if any, and adds a limit from
    // it: an anchor of 0.4 ms gives "<= 0.800 ms" against run.pollCpuPerExchange.
    if (!run.rows.empty() && anchor > 0) {
        // The tool's own CPU per exchange while polling, against mbpoll's.
        for (Row& r : run.rows) {
            if (r.name == "cyclic polling: request spacing") {
                char t[96];
                std::snprintf(t, sizeof t, "CPU per exchange <= 2 x mbpoll's (%.3f ms)",
                              2 * anchor);
                r.require(t, run.pollCpuPerExchange <= 2 * anchor);
            }
        }
    }

    const ChildRun cli =
        RunChild(run.settings.cli, {QStringLiteral("--port"), port, QStringLiteral("status")});
    Row cliRow = ChildRow("tarem-cli: status read, one process", cli, 1);
    // --version only starts and exits, so its CPU is the start-up cost, subtracted in the note to
    // show the status read's own share.
    const ChildRun version = RunChild(run.settings.cli, {QStringLiteral("--version")});
    Row start = ChildRow("tarem-cli --version (start only)", version, 0);
    start.cpuMs = version.cpuMs;
    char note[200];
    std::snprintf(note, sizeof note,
                  "start and exit alone take %.2f ms of CPU; the status read itself %.2f ms",
                  version.cpuMs, cli.cpuMs - version.cpuMs);
    cliRow.note = note;
    // Both sides include a full process start and exit, so like is compared with like.
    cliRow.require("CPU within 2 x mbpoll's one-process read", cli.cpuMs <= 2 * one.cpuMs);
    run.add(cliRow);
    start.target = "(start-up reference)";
    run.add(start);

    run.add(cliWatchRow(run.settings, port));
}

} // namespace tarem::bench
