#include "bench/scenarios.h"

#include "bench/rig.h"
#include "bench/usage.h"
#include "firmware/firmware_upgrade.h"
#include "link/crc16.h"
#include "platform/precise_timer.h"
#include "platform/simulator_process.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <time.h>

namespace tarem::bench {

namespace {

using Clock = TimedPort::Clock;

// The waits of the rules, on a pseudo-terminal (no line time): the simulator answers 5 ms
// after a request, 200 ms of silence end an answer, the exchange ends 5 ms later.
constexpr double AnswerDelayMs = 5;
constexpr double SilenceMs = 200;
constexpr double EndMs = 5;
constexpr double AnsweredExchangeMs = AnswerDelayMs + SilenceMs + EndMs;
// From the request to the end of the answer's read.
constexpr double Answered = AnswerDelayMs + SilenceMs;
// With fast framing, or for a bootloader acknowledgement read by its length: no silence.
constexpr double FramedExchangeMs = AnswerDelayMs + EndMs;
constexpr double PollIntervalMs = 1000;
constexpr double SearchDelayMs = 150;

const QString ArchiveStart = QStringLiteral("2026-01-01T00:00:00");

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void show(const Row& row) {
    std::printf("  %-34s done: %.0f ms\n", row.name.c_str(), row.measuredMs);
    std::fflush(stdout);
}

// Per-exchange overheads: the spacing of the requests beyond the schedule's, and the last
// exchange's end beyond its mandated length.
std::vector<double> overheads(const std::vector<Clock::time_point>& writes, Clock::time_point end,
                              const Schedule& s) {
    std::vector<double> result;
    for (std::size_t k = 0; k + 1 < writes.size(); ++k) {
        result.push_back(ms(writes[k + 1] - writes[k]) - s.exchangeMs - s.intervalMs);
    }
    if (!writes.empty()) {
        result.push_back(ms(end - writes.back()) - s.exchangeMs);
    }
    return result;
}

// Where the time beyond the waits goes, exchange by exchange (medians): opening the port
// and writing the request; the answer's read completing later than the answer delay and
// its silence; the next request following the read later than the 5 ms end and the step
// interval.
std::string split(const std::vector<TimedPort::Note>& notes, std::size_t from, double answerMs,
                  double intervalMs) {
    using Event = TimedPort::Event;
    struct Exchange {
        Clock::time_point begin;
        Clock::time_point written;
        std::optional<Clock::time_point> read;
    };
    std::vector<Exchange> exchanges;
    std::optional<Clock::time_point> opened;
    for (std::size_t i = from; i < notes.size(); ++i) {
        const auto& n = notes[i];
        switch (n.event) {
        case Event::Open:
            opened = n.time;
            break;
        case Event::WriteStart:
            exchanges.push_back({opened.value_or(n.time), n.time, std::nullopt});
            opened.reset();
            break;
        case Event::WriteEnd:
            if (!exchanges.empty()) {
                exchanges.back().written = n.time;
            }
            break;
        case Event::Read:
            if (!exchanges.empty() && !exchanges.back().read) {
                exchanges.back().read = n.time;
            }
            break;
        }
    }
    std::vector<double> port;
    std::vector<double> answer;
    std::vector<double> next;
    for (std::size_t k = 0; k < exchanges.size(); ++k) {
        const Exchange& e = exchanges[k];
        port.push_back(ms(e.written - e.begin));
        if (e.read) {
            answer.push_back(ms(*e.read - e.written) - answerMs);
            if (k + 1 < exchanges.size()) {
                next.push_back(ms(exchanges[k + 1].begin - *e.read) - EndMs - intervalMs);
            }
        }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "split (medians): port open + write %.2f ms; read done beyond %.0f ms %.2f ms; "
                  "next request beyond %.0f ms %.2f ms",
                  Median(port), answerMs, Median(answer), EndMs + intervalMs, Median(next));
    return text;
}

// Clicks, runs until the window model is idle again and fills the row.
Row measure(Rig& rig, std::string name, const Schedule& s, double answerMs,
            const std::function<void()>& click, int timeoutMs) {
    Row row;
    row.name = std::move(name);
    const std::size_t before = rig.port().writes().size();
    const std::size_t notesBefore = rig.port().notes().size();
    const Usage u0 = ReadUsage(RUSAGE_SELF);
    const double port0 = rig.port().openCloseCpuMs();
    const auto t0 = Clock::now();
    click();
    const bool ended = rig.runUntilIdle(timeoutMs);
    const auto t1 = Clock::now();
    const Usage u1 = ReadUsage(RUSAGE_SELF);
    const std::vector<Clock::time_point> writes(rig.port().writes().begin() +
                                                    static_cast<std::ptrdiff_t>(before),
                                                rig.port().writes().end());
    const auto over = overheads(writes, t1, s);
    row.exchanges = writes.size();
    row.measuredMs = ms(t1 - t0);
    row.mandatedMs = s.totalMs(writes.size());
    row.overheadMedianMs = Median(over);
    row.overheadP95Ms = Percentile95(over);
    row.cpuMs = u1.cpuMs - u0.cpuMs;
    row.peakRssMb = u1.peakRssMb;
    row.note = split(rig.port().notes(), notesBefore, answerMs, s.intervalMs);
    row.portCpuMs = rig.port().openCloseCpuMs() - port0;
    row.notePortCpu();
    if (!ended) {
        row.note = "did not end within " + std::to_string(timeoutMs) + " ms";
        row.met = false;
    }
    return row;
}

void targetOverhead(Row& row) {
    row.require("overhead per exchange: median <= 2 ms, 95th percentile <= 5 ms",
                row.overheadMedianMs <= 2 && row.overheadP95Ms <= 5);
}

void targetRatio(Row& row) {
    row.require("within 1.01 x mandated", row.ratio() <= 1.01);
}

bool startPanel(qt::SimulatorProcess& panel, const Settings& settings, const QStringList& options) {
    std::string error;
    if (!panel.start(settings.simulator, options, error)) {
        std::fprintf(stderr, "tarem-bench: tarem-panel-sim did not start: %s\n", error.c_str());
        return false;
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another program run to its end: its wall time and its CPU time from the kernel.
struct ChildRun {
    double wallMs = 0;
    double cpuMs = 0;
    QByteArray output;
    bool ok = false;
};

ChildRun runChild(const QString& program, const QStringList& arguments, int stopAfterMs = 0) {
    ChildRun run;
    const Usage u0 = ReadUsage(RUSAGE_CHILDREN);
    QProcess p;
    const auto t0 = Clock::now();
    p.start(program, arguments);
    if (!p.waitForStarted(5000)) {
        return run;
    }
    if (stopAfterMs > 0 && !p.waitForFinished(stopAfterMs)) {
        p.terminate();
    }
    run.ok = p.waitForFinished(30000);
    run.wallMs = ms(Clock::now() - t0);
    const Usage u1 = ReadUsage(RUSAGE_CHILDREN);
    run.cpuMs = u1.cpuMs - u0.cpuMs;
    run.output = p.readAllStandardOutput();
    return run;
}

// What a running process has cost so far, all its threads together: CPU time (user +
// system) from its CPU-time clock, and its voluntary and involuntary context switches from
// /proc.
struct ProcessCost {
    double cpuMs = 0;
    long voluntarySwitches = 0;
    long involuntarySwitches = 0;
};

std::optional<ProcessCost> ReadProcessCost(pid_t pid) {
    clockid_t clock{};
    timespec cpu{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &cpu) != 0) {
        return std::nullopt;
    }
    ProcessCost cost;
    cost.cpuMs = static_cast<double>(cpu.tv_sec) * 1000.0 + static_cast<double>(cpu.tv_nsec) / 1e6;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty()) {
        return std::nullopt;
    }
    for (const QString& thread : threads) {
        std::ifstream status(tasks.filePath(thread + QStringLiteral("/status")).toStdString());
        std::string key;
        long value = 0;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" && status >> value) {
                cost.voluntarySwitches += value;
            } else if (key == "nonvoluntary_ctxt_switches:" && status >> value) {
                cost.involuntarySwitches += value;
            }
        }
    }
    return cost;
}

Row childRow(std::string name, const ChildRun& run, std::size_t exchanges) {
    Row row;
    row.name = std::move(name);
    row.exchanges = exchanges;
    row.measuredMs = run.wallMs;
    row.cpuMs = run.cpuMs;
    // The kernel gives the largest of all children reaped so far (the simulators among
    // them), not this one's: left out.
    row.peakRssMb = 0;
    row.met = run.ok;
    if (!run.ok) {
        row.note = "the program did not run to its end";
    }
    return row;
}

class Runner {
public:
    explicit Runner(const Settings& s) : settings_(s) {}

    std::vector<Row> run() {
        const std::vector<std::pair<QString, void (Runner::*)()>> groups{
            {QStringLiteral("status"), &Runner::monitorRows},
            {QStringLiteral("window"), &Runner::windowRows},
            {QStringLiteral("search"), &Runner::searchRow},
            {QStringLiteral("download"), &Runner::downloadRows},
            {QStringLiteral("upgrade"), &Runner::upgradeRow},
            {QStringLiteral("config"), &Runner::configRows},
            {QStringLiteral("programs"), &Runner::processRows},
            {QStringLiteral("lock"), &Runner::lockRows},
            {QStringLiteral("timers"), &Runner::timerRows},
        };
        for (const auto& [name, run] : groups) {
            if (settings_.only.isEmpty() || settings_.only.contains(name)) {
                (this->*run)();
            }
        }
        return rows_;
    }

private:
    void add(Row row) {
        show(row);
        rows_.push_back(std::move(row));
    }

    void monitorRows() {
        qt::SimulatorProcess panel;
        if (!startPanel(panel, settings_, {})) {
            return;
        }
        Rig rig(panel.devicePath(), false);
        auto& status = rig.form().status;
        Row read = measure(
            rig, "status read", {0, AnsweredExchangeMs, 0}, Answered,
            [&] { status.BUTT_A1.click(); }, 5000);
        targetOverhead(read);
        add(read);

        // Polling: started, run for the chosen time, stopped; each request's spacing.
        const std::size_t before = rig.port().writes().size();
        const std::size_t notesBefore = rig.port().notes().size();
        const Usage u0 = ReadUsage(RUSAGE_SELF);
        const double port0 = rig.port().openCloseCpuMs();
        const auto t0 = Clock::now();
        status.CB_X0.setChecked(true);
        status.BUTT_A1.click();
        rig.runFor(settings_.pollSeconds * 1000);
        status.BUTT_A1.click(); // "СТОП"
        rig.runUntilIdle(5000);
        const auto t1 = Clock::now();
        const Usage u1 = ReadUsage(RUSAGE_SELF);
        std::vector<double> writes;
        for (std::size_t k = before; k < rig.port().writes().size(); ++k) {
            writes.push_back(ms(rig.port().writes()[k] - t0));
        }
        Row poll = pollingRow("cyclic polling: request spacing", writes,
                              {u1.cpuMs - u0.cpuMs, u1.peakRssMb}, ms(t1 - t0));
        poll.note += "\n" + split(rig.port().notes(), notesBefore, AnswerDelayMs + SilenceMs,
                                  PollIntervalMs);
        poll.portCpuMs = rig.port().openCloseCpuMs() - port0;
        poll.notePortCpu();
        pollCpuPerExchange_ = poll.cpuPerExchangeMs();
        add(poll);
    }

    // A row for cyclic polling from the times of its requests (ms) and what it cost.
    Row pollingRow(std::string name, const std::vector<double>& writes, const Usage& cost,
                   double wallMs) const {
        std::vector<double> spacing;
        double sum = 0;
        for (std::size_t k = 0; k + 1 < writes.size(); ++k) {
            spacing.push_back(writes[k + 1] - writes[k]);
            sum += spacing.back();
        }
        Row poll;
        poll.name = std::move(name);
        poll.exchanges = writes.size();
        poll.measuredMs = spacing.empty() ? 0 : sum / static_cast<double>(spacing.size());
        poll.mandatedMs = AnsweredExchangeMs + PollIntervalMs;
        std::vector<double> over;
        for (const double s : spacing) {
            over.push_back(s - poll.mandatedMs);
        }
        poll.overheadMedianMs = Median(over);
        poll.overheadP95Ms = Percentile95(over);
        poll.cpuMs = cost.cpuMs;
        poll.cpuWallMs = wallMs;
        poll.peakRssMb = cost.peakRssMb;
        poll.met = !spacing.empty();
        char note[160];
        std::snprintf(note, sizeof note,
                      "%d s of polling; spacing jitter (95th percentile - median) %.2f ms; "
                      "CPU %.3f %% of one core",
                      settings_.pollSeconds, poll.overheadP95Ms - poll.overheadMedianMs,
                      poll.cpuPercent());
        poll.note = note;
        targetOverhead(poll);
        poll.require("CPU < 1 % of one core", poll.cpuPercent() < 1.0);
        return poll;
    }

    // The window, as tarem-service builds it, under the offscreen platform in a process of
    // its own: its start to a shown window and its peak memory, then cyclic polling with
    // every widget redrawing.
    void windowRows() {
        if (settings_.window.isEmpty()) {
            std::fputs("tarem-bench: built without the window; no window rows\n", stderr);
            return;
        }
        qt::SimulatorProcess panel;
        if (!startPanel(panel, settings_, {})) {
            return;
        }
        const auto shown = runWindow(panel, false);
        if (!shown) {
            return;
        }
        Row start;
        start.name = "window: start to a shown window";
        start.measuredMs = shown->startMs;
        start.peakRssMb = shown->shownRssMb;
        start.require("shown within 500 ms", start.measuredMs < 500);
        add(start);

        Row poll = windowPolling("window: cyclic polling", shown->result);
        poll.require("CPU per exchange <= 2 ms", poll.cpuPerExchangeMs() <= 2);
        poll.require("peak RSS < 80 MB", poll.peakRssMb < 80);
        add(poll);

        if (const auto hidden = runWindow(panel, true)) {
            Row quiet = windowPolling("window: polling, window hidden", hidden->result);
            char note[120];
            std::snprintf(note, sizeof note, "\ndrawing takes %.2f ms of CPU per exchange",
                          poll.cpuPerExchangeMs() - quiet.cpuPerExchangeMs());
            quiet.note += note;
            quiet.target = "(the same without drawing)";
            quiet.met = true;
            add(quiet);
        }
    }

    struct WindowRun {
        double startMs = 0;
        double shownRssMb = 0;
        QJsonObject result;
    };

    // tarem-bench-window from its start to its end, polling the panel.
    std::optional<WindowRun> runWindow(const qt::SimulatorProcess& panel, bool hidden) const {
        QProcess window;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        window.setProcessEnvironment(env);
        window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QString::fromStdString(panel.devicePath()),
                              QString::number(settings_.pollSeconds)};
        if (hidden) {
            arguments << QStringLiteral("hidden");
        }
        const auto t0 = Clock::now();
        window.start(settings_.window, arguments);
        QByteArray shown;
        while (!shown.endsWith('\n') && window.waitForReadyRead(10000)) {
            shown += window.readLine();
        }
        const auto t1 = Clock::now();
        const bool finished = window.waitForFinished(settings_.pollSeconds * 1000 + 20000);
        WindowRun run{ms(t1 - t0), shown.mid(6).trimmed().toDouble(),
                      QJsonDocument::fromJson(window.readAllStandardOutput()).object()};
        if (!shown.startsWith("shown ") || !finished || run.result.isEmpty()) {
            std::fputs("tarem-bench: the window did not run to its end\n", stderr);
            return std::nullopt;
        }
        return run;
    }

    Row windowPolling(std::string name, const QJsonObject& result) const {
        std::vector<double> writes;
        for (const QJsonValue& at : result[QStringLiteral("writes_ms")].toArray()) {
            writes.push_back(at.toDouble());
        }
        Row row = pollingRow(std::move(name), writes,
                             {result[QStringLiteral("cpu_ms")].toDouble(),
                              result[QStringLiteral("peak_rss_mb")].toDouble()},
                             result[QStringLiteral("wall_ms")].toDouble());
        // What is redrawn at every exchange: the widgets painted at least once per
        // exchange (the others were painted by the start and the stop of polling).
        const QJsonObject paints = result[QStringLiteral("paints")].toObject();
        std::string redrawn;
        for (auto it = paints.begin(); it != paints.end(); ++it) {
            const double perExchange = it.value().toDouble() / static_cast<double>(row.exchanges);
            if (row.exchanges > 0 && perExchange >= 1) {
                char part[96];
                std::snprintf(part, sizeof part, "%s%s %.1f", redrawn.empty() ? "" : ", ",
                              it.key().toUtf8().constData(), perExchange);
                redrawn += part;
            }
        }
        if (!redrawn.empty()) {
            row.note += "\npaints per exchange: " + redrawn;
        }
        row.portCpuMs = result[QStringLiteral("port_open_close_cpu_ms")].toDouble();
        row.notePortCpu();
        return row;
    }

    void searchRow() {
        qt::SimulatorProcess panel;
        if (!startPanel(panel, settings_,
                        {QStringLiteral("--fault"), QStringLiteral("no-answer")})) {
            return;
        }
        Rig rig(panel.devicePath(), false);
        auto& frame = rig.form().frame;
        frame.CustomItem8.click(); // "Delay" 150 ms
        Row row = measure(
            rig, "search, no panel, 150 ms", {5, SearchDelayMs, 5}, 0,
            [&] { frame.CustomItem5.click(); }, 120000);
        targetRatio(row);
        add(row);
    }

    Row download(bool fast, const QString& file) {
        qt::SimulatorProcess panel;
        if (!startPanel(panel, settings_,
                        {QStringLiteral("--archive"), QStringLiteral("1500"),
                         QStringLiteral("--archive-start"), ArchiveStart})) {
            return {};
        }
        Rig rig(panel.devicePath(), fast);
        QFile::remove(file);
        rig.dialogs().file = file.toStdString();
        Row row = measure(
            rig, fast ? "archive download 1500, fast frames" : "archive download 1500",
            {5, fast ? FramedExchangeMs : AnsweredExchangeMs, 5}, fast ? AnswerDelayMs : Answered,
            [&] { rig.form().archive.File_ButtA.click(); }, 120000);
        return row;
    }

    void downloadRows() {
        const QString slowFile = settings_.workDir + QStringLiteral("/archive-silence.txt");
        const QString fastFile = settings_.workDir + QStringLiteral("/archive-fast-frames.txt");
        Row slow = download(false, slowFile);
        targetRatio(slow);
        add(slow);
        Row fast = download(true, fastFile);
        const QByteArray a = readAll(slowFile);
        const QByteArray b = readAll(fastFile);
        const bool same = !a.isEmpty() && a == b;
        const double speedup = fast.measuredMs > 0 ? slow.measuredMs / fast.measuredMs : 0;
        char note[160];
        std::snprintf(note, sizeof note,
                      "%.2f x faster than with the silence; file of %lld bytes, %s byte for byte",
                      speedup, static_cast<long long>(b.size()),
                      same ? "the same" : "NOT the same");
        fast.note = note;
        fast.require(">= 1.7 x faster", speedup >= 1.7);
        fast.require("the same file", same);
        add(fast);
    }

    void upgradeRow() {
        const QString image = settings_.workDir + QStringLiteral("/firmware.hex");
        if (!qt::WritePackedImage(image, 2048)) {
            std::fprintf(stderr, "tarem-bench: cannot write %s\n", qPrintable(image));
            return;
        }
        qt::SimulatorProcess panel;
        if (!startPanel(
                panel, settings_,
                {QStringLiteral("--auto-bootloader"), QStringLiteral("--expect-image"), image})) {
            return;
        }
        Rig rig(panel.devicePath(), false);
        rig.dialogs().file = image.toStdString();
        const std::size_t framesBefore = rig.port().writeSizes().size();
        Row row = measure(
            rig, "firmware upgrade, 63490 bytes", {0, FramedExchangeMs, 0}, AnswerDelayMs,
            [&] { rig.form().frame.CustomItem13.click(); }, 120000);
        std::string log;
        for (const std::string& line : rig.form().frame.TeMemo1.lines()) {
            log += (log.empty() ? "" : " / ") + line;
        }
        row.note += "\nlog: " + log;
        targetRatio(row);
        add(row);
        add(lineBudgetRow(row,
                          std::vector<std::size_t>(rig.port().writeSizes().begin() +
                                                       static_cast<std::ptrdiff_t>(framesBefore),
                                                   rig.port().writeSizes().end())));
    }

    // The same upgrade against what it would take on a 115200-baud line: every frame's and
    // acknowledgement's line time, the bootloader's answer after its 5 ms turnaround (and
    // after the 3 ms of silence that end a frame other than a 515-byte flash frame, which
    // alone it knows whole by its size), and the 5 ms that end each exchange. On a
    // pseudo-terminal, with no line time, the upgrade should fit that budget.
    static Row lineBudgetRow(const Row& measured, const std::vector<std::size_t>& frames) {
        constexpr std::size_t FlashFrameBytes = 515;
        constexpr std::size_t AcknowledgementBytes = 2;
        constexpr double ShortFrameSilenceMs = 3;
        std::size_t bytes = 0;
        std::size_t shortFrames = 0;
        for (const std::size_t size : frames) {
            bytes += size + AcknowledgementBytes;
            shortFrames += size == FlashFrameBytes ? 0 : 1;
        }
        const auto count = static_cast<double>(frames.size());
        const double lineMs = static_cast<double>(bytes) * 10.0 * 1000.0 / firmware::BootloaderBaud;
        const double answersMs =
            AnswerDelayMs * count + ShortFrameSilenceMs * static_cast<double>(shortFrames);
        const double endsMs = EndMs * count;
        Row row;
        row.name = "upgrade vs a 115200-baud line";
        row.exchanges = frames.size();
        row.measuredMs = measured.measuredMs;
        row.mandatedMs = lineMs + answersMs + endsMs;
        char note[240];
        std::snprintf(note, sizeof note,
                      "the upgrade above; budget: line %.0f ms (%zu bytes), answers %.0f ms (5 ms "
                      "a frame, 3 ms more after %zu short frames), 5 ms a frame %.0f ms",
                      lineMs, bytes, answersMs, shortFrames, endsMs);
        row.note = note;
        row.require("within the budget", !frames.empty() && row.measuredMs <= row.mandatedMs);
        return row;
    }

    void configRows() {
        qt::SimulatorProcess panel;
        if (!startPanel(panel, settings_, {})) {
            return;
        }
        Rig rig(panel.devicePath(), false);
        Row loops = measure(
            rig, "loop attributes read (128)", {20, AnsweredExchangeMs, 20}, Answered,
            [&] { rig.form().loops.BUTT_C1.click(); }, 30000);
        targetOverhead(loops);
        add(loops);
        Row matrix = measure(
            rig, "matrix write", {20, AnsweredExchangeMs, 20}, Answered,
            [&] { rig.form().aspt.TeButton1.click(); }, 30000);
        targetOverhead(matrix);
        add(matrix);
    }

    void processRows() {
        qt::SimulatorProcess panel;
        if (!startPanel(panel, settings_, {})) {
            return;
        }
        const QString port = QString::fromStdString(panel.devicePath());
        const QStringList mbpollRead{
            QStringLiteral("-m"),  QStringLiteral("rtu"),  QStringLiteral("-a"),
            QStringLiteral("247"), QStringLiteral("-b"),   QStringLiteral("9600"),
            QStringLiteral("-P"),  QStringLiteral("none"), QStringLiteral("-r"),
            QStringLiteral("1"),   QStringLiteral("-c"),   QStringLiteral("32")};
        const ChildRun one = runChild(settings_.mbpoll, mbpollRead + QStringList{"-1", port});
        Row mbpoll = childRow("mbpoll: status read, one process", one, 1);
        mbpoll.target = "the CPU anchor";
        add(mbpoll);

        // mbpoll polling every 100 ms: its CPU per exchange once its start is shared out.
        const ChildRun many =
            runChild(settings_.mbpoll, mbpollRead + QStringList{"-l", "100", port}, 3000);
        const auto polls = static_cast<std::size_t>(many.output.count("[1]:"));
        Row mbpollPoll = childRow("mbpoll: polling every 100 ms", many, polls);
        mbpollPoll.met = polls > 0;
        const double anchor = mbpollPoll.cpuPerExchangeMs();
        mbpollPoll.target = "the CPU anchor per exchange";
        add(mbpollPoll);

        if (!rows_.empty() && anchor > 0) {
            // The tool's own CPU per exchange while polling, against mbpoll's.
            for (Row& r : rows_) {
                if (r.name == "cyclic polling: request spacing") {
                    char t[96];
                    std::snprintf(t, sizeof t, "CPU per exchange <= 2 x mbpoll's (%.3f ms)",
                                  2 * anchor);
                    r.require(t, pollCpuPerExchange_ <= 2 * anchor);
                }
            }
        }

        const ChildRun cli =
            runChild(settings_.cli, {QStringLiteral("--port"), port, QStringLiteral("status")});
        Row cliRow = childRow("tarem-cli: status read, one process", cli, 1);
        const ChildRun version = runChild(settings_.cli, {QStringLiteral("--version")});
        Row start = childRow("tarem-cli --version (start only)", version, 0);
        start.cpuMs = version.cpuMs;
        char note[200];
        std::snprintf(note, sizeof note,
                      "start and exit alone take %.2f ms of CPU; the status read itself %.2f ms",
                      version.cpuMs, cli.cpuMs - version.cpuMs);
        cliRow.note = note;
        cliRow.require("CPU within 2 x mbpoll's one-process read", cli.cpuMs <= 2 * one.cpuMs);
        add(cliRow);
        start.target = "(start-up reference)";
        add(start);

        add(cliWatchRow(port));
    }

    // tarem-cli status --watch, the real program polling the panel: what its process costs
    // per exchange while it polls, from the kernel's counts for it between its first result
    // line and its last (so its start and exit are left out), and the spacing of its result
    // lines against the mandated spacing of the requests, as for the model's polling.
    Row cliWatchRow(const QString& port) const {
        constexpr long SwitchesTarget = 10;
        constexpr double CpuTargetMs = 1.5;
        QProcess cli;
        cli.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const auto t0 = Clock::now();
        cli.start(settings_.cli, {QStringLiteral("--port"), port, QStringLiteral("--json"),
                                  QStringLiteral("status"), QStringLiteral("--watch")});
        const bool started = cli.waitForStarted(5000);
        const auto pid = static_cast<pid_t>(cli.processId());
        std::vector<double> lines; // when each result line came, ms from the start
        std::size_t failed = 0;
        std::optional<ProcessCost> first;
        std::optional<ProcessCost> last;
        const auto deadline = t0 + std::chrono::seconds(settings_.pollSeconds + 5);
        while (started && Clock::now() < deadline &&
               (lines.empty() || lines.back() - lines.front() < settings_.pollSeconds * 1000.0) &&
               cli.waitForReadyRead(5000)) {
            while (cli.canReadLine()) {
                const QByteArray line = cli.readLine();
                lines.push_back(ms(Clock::now() - t0));
                failed += line.contains("\"ok\":true") ? 0 : 1;
                (first ? last : first) = ReadProcessCost(pid);
            }
        }
        bool stopped = false;
        if (started) {
            ::kill(pid, SIGINT); // as the technician's Ctrl+C
            stopped = cli.waitForFinished(10000) && cli.exitStatus() == QProcess::NormalExit &&
                      cli.exitCode() == 0;
            if (!stopped) {
                cli.kill();
                cli.waitForFinished(5000);
            }
        }

        const std::size_t exchanges = lines.empty() ? 0 : lines.size() - 1;
        const ProcessCost cost =
            first && last ? ProcessCost{last->cpuMs - first->cpuMs,
                                        last->voluntarySwitches - first->voluntarySwitches,
                                        last->involuntarySwitches - first->involuntarySwitches}
                          : ProcessCost{};
        const double wallMs = lines.empty() ? 0 : lines.back() - lines.front();
        Row row = pollingRow("tarem-cli status --watch", lines, {cost.cpuMs, 0}, wallMs);
        row.exchanges = exchanges;
        row.target.clear();
        row.met = true;
        const double perExchange = exchanges > 0 ? static_cast<double>(cost.voluntarySwitches) /
                                                       static_cast<double>(exchanges)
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

    // Qt SerialPort takes a UUCP lock file in /run/lock (/var/lock) at every open and drops
    // it at every close, and the rules open and close the port for every exchange: what one
    // lock and unlock cost in that folder, against the same on a tmpfs.
    void lockRows() {
        constexpr int Cycles = 50;
        for (const QString& folder : {QStringLiteral("/run/lock"), QStringLiteral("/dev/shm")}) {
            const QString path = folder + QStringLiteral("/LCK..tarem-bench-probe");
            const Usage u0 = ReadUsage(RUSAGE_SELF);
            const auto t0 = Clock::now();
            bool ok = true;
            for (int i = 0; i < Cycles && ok; ++i) {
                QLockFile lock(path);
                ok = lock.tryLock(0);
                lock.unlock();
            }
            const auto t1 = Clock::now();
            const Usage u1 = ReadUsage(RUSAGE_SELF);
            Row row;
            row.name = "lock file in " + folder.toStdString();
            row.exchanges = Cycles;
            row.measuredMs = ms(t1 - t0);
            row.cpuMs = u1.cpuMs - u0.cpuMs;
            row.peakRssMb = u1.peakRssMb;
            row.met = ok;
            row.target = "(lock and unlock, as at each open and close of the port)";
            char note[120];
            std::snprintf(note, sizeof note, "%.2f ms of wall time per lock and unlock",
                          row.measuredMs / Cycles);
            row.note = note;
            add(row);
        }
    }

    // How late a wake-up comes on this machine for the waits an exchange is made of: the
    // tool's timer (a timerfd), a precise QTimer (its wait ends in poll(), which the kernel
    // may end up to 0.1 % late) and clock_nanosleep, the kernel's own floor. Every exchange
    // waits three or four times.
    void timerRows() {
        for (const int waitMs : {5, 200, 1000}) {
            const int count = waitMs >= 1000 ? 5 : 20;
            std::vector<double> kernel;
            std::vector<double> qtTimer;
            std::vector<double> tool;
            for (int i = 0; i < count; ++i) {
                const timespec wait{waitMs / 1000, (waitMs % 1000) * 1'000'000L};
                const auto k0 = Clock::now();
                clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, nullptr);
                kernel.push_back(ms(Clock::now() - k0) - waitMs);

                QEventLoop events;
                QTimer t;
                t.setSingleShot(true);
                t.setTimerType(Qt::PreciseTimer);
                QObject::connect(&t, &QTimer::timeout, &events, &QEventLoop::quit);
                const auto q0 = Clock::now();
                t.start(waitMs);
                events.exec();
                qtTimer.push_back(ms(Clock::now() - q0) - waitMs);

                qt::PreciseTimer precise([&events] { events.quit(); });
                const auto p0 = Clock::now();
                precise.start(waitMs);
                events.exec();
                tool.push_back(ms(Clock::now() - p0) - waitMs);
            }
            Row row;
            row.name = "wake-up after " + std::to_string(waitMs) + " ms";
            row.exchanges = static_cast<std::size_t>(count);
            row.overheadMedianMs = Median(tool);
            row.overheadP95Ms = Percentile95(tool);
            row.measuredMs = waitMs + row.overheadMedianMs;
            row.mandatedMs = waitMs;
            row.target = "(how late the tool's timer wakes it)";
            char note[200];
            std::snprintf(note, sizeof note,
                          "late (median, 95th percentile): a precise QTimer %.2f, %.2f ms; "
                          "clock_nanosleep %.2f, %.2f ms",
                          Median(qtTimer), Percentile95(qtTimer), Median(kernel),
                          Percentile95(kernel));
            row.note = note;
            add(row);
        }
    }

    const Settings& settings_;
    std::vector<Row> rows_;
    double pollCpuPerExchange_ = 0;
};

} // namespace

std::vector<Row> RunAll(const Settings& settings) {
    return Runner(settings).run();
}

} // namespace tarem::bench
