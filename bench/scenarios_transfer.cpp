// The transfer groups through the window model: the search for a panel that does not
// answer, the archive download with and without fast framing, and the firmware upgrade.

#include "bench/groups.h"
#include "bench/measure.h"
#include "bench/statistics.h"
#include "bench/waits.h"
#include "firmware/firmware_upgrade.h"
#include "platform/simulator_process.h"

#include <QByteArray>
#include <QFile>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace tarem::bench {

namespace {

// A missing or unreadable file gives an empty array, which DownloadRows never counts as the same.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each call starts a panel of its own; if the start fails a default Row comes back and
// DownloadRows still adds it.
Row download(Run& run, bool fast, const QString& file) {
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings, ArchivePanelOptions())) {
        return {};
    }
    Rig rig(panel.devicePath(), fast);
    // Removed first so a file left from an earlier run cannot stand in for this download.
    QFile::remove(file);
    rig.dialogs().file = file.toStdString();
    // Fast framing changes both the schedule and the fourth argument, AnswerDelayMs in place of
    // Answered.
    Row row = Measure(
        rig, fast ? "archive download 1500, fast frames" : "archive download 1500",
        fast ? FastDownloadSchedule : DownloadSchedule, fast ? AnswerDelayMs : Answered,
        [&] { rig.form().archive.File_ButtA.click(); }, 120000);
    return row;
}

// The same upgrade against what it would take on a 115200-baud line: every frame's and
// acknowledgement's line time, the bootloader's answer after its 5 ms turnaround (and
// after the 3 ms of silence that end a frame other than a 515-byte flash frame, which
// alone it knows whole by its size), and the 5 ms that end each exchange. On a
// pseudo-terminal, with no line time, the upgrade should fit that budget.
Row lineBudgetRow(const Row& measured, const std::vector<std::size_t>& frames) {
    constexpr std::size_t FlashFrameBytes = 515;
    constexpr std::size_t AcknowledgementBytes = 2;
    constexpr double ShortFrameSilenceMs = 3;
    std::size_t bytes = 0;
    std::size_t shortFrames = 0;
    // Each frame adds its own bytes plus a 2-byte acknowledgement; any frame not exactly 515 bytes
    // is short and adds 3 ms of silence.
    for (const std::size_t size : frames) {
        bytes += size + AcknowledgementBytes;
        shortFrames += size == FlashFrameBytes ? 0 : 1;
    }
    const auto count = static_cast<double>(frames.size());
    // Ten bits a byte on the line: a 515-byte flash frame and its acknowledgement, 517 bytes, take
    // 5170 bits, about 44.9 ms at 115200 baud.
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
    // An empty frame list fails the row, since the budget would then be zero.
    row.require("within the budget", !frames.empty() && row.measuredMs <= row.mandatedMs);
    return row;
}

} // namespace

QStringList ArchivePanelOptions() {
    return {QStringLiteral("--archive"), QString::number(ArchiveRecords),
            QStringLiteral("--archive-start"), QStringLiteral("2026-01-01T00:00:00")};
}

// Where the download without fast framing writes; DownloadRows compares the fast one against it.
QString DownloadedArchive(const Settings& settings) {
    return settings.workDir + QStringLiteral("/archive-silence.txt");
}

QString UpgradeImageFile(const Settings& settings) {
    return settings.workDir + QStringLiteral("/firmware.hex");
}

// The panel never answers here, so the search's time is all waits, judged against the schedule to
// within 1 %.
void SearchRow(Run& run) {
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings,
                    {QStringLiteral("--fault"), QStringLiteral("no-answer")})) {
        return;
    }
    Rig rig(panel.devicePath(), false);
    auto& frame = rig.form().frame;
    frame.CustomItem8.click(); // "Delay" 150 ms
    Row row = Measure(
        rig, "search, no panel, 150 ms", SearchSchedule, 0, [&] { frame.CustomItem5.click(); },
        120000);
    TargetRatio(row);
    run.add(row);
}

void DownloadRows(Run& run) {
    const QString slowFile = DownloadedArchive(run.settings);
    const QString fastFile = run.settings.workDir + QStringLiteral("/archive-fast-frames.txt");
    Row slow = download(run, false, slowFile);
    TargetRatio(slow);
    run.add(slow);
    Row fast = download(run, true, fastFile);
    const QByteArray a = readAll(slowFile);
    const QByteArray b = readAll(fastFile);
    // An empty slow file never counts as the same, so two failed downloads cannot match.
    const bool same = !a.isEmpty() && a == b;
    // For example, 6000 ms against 3000 ms gives 2.00 x, above the 1.7 required; a fast time of 0
    // gives 0 and fails.
    const double speedup = fast.measuredMs > 0 ? slow.measuredMs / fast.measuredMs : 0;
    char note[160];
    std::snprintf(note, sizeof note,
                  "%.2f x faster than with the silence; file of %lld bytes, %s byte for byte",
                  speedup, static_cast<long long>(b.size()), same ? "the same" : "NOT the same");
    fast.note = note;
    fast.require(">= 1.7 x faster", speedup >= 1.7);
    fast.require("the same file", same);
    run.add(fast);
}

void UpgradeRow(Run& run) {
    const QString image = UpgradeImageFile(run.settings);
    // The image must exist before the panel starts, as the panel is given its path to expect.
    if (!qt::WritePackedImage(image, firmware::EepromSize)) {
        std::fprintf(stderr, "tarem-bench: cannot write %s\n", qPrintable(image));
        return;
    }
    qt::SimulatorProcess panel;
    if (!StartPanel(
            panel, run.settings,
            {QStringLiteral("--auto-bootloader"), QStringLiteral("--expect-image"), image})) {
        return;
    }
    Rig rig(panel.devicePath(), false);
    rig.dialogs().file = image.toStdString();
    // Frames written before the upgrade are skipped, so the budget sees only the upgrade's own
    // writes.
    const std::size_t framesBefore = rig.port().writeSizes().size();
    Row row = Measure(
        rig, "firmware upgrade, 63490 bytes", UpgradeSchedule, AnswerDelayMs,
        [&] { rig.form().frame.CustomItem13.click(); }, 120000);
    std::string log;
    // The log's lines are joined with " / " so the note holds them as one run of text.
    for (const std::string& line : rig.form().frame.TeMemo1.lines()) {
        log += (log.empty() ? "" : " / ") + line;
    }
    row.note += "\nlog: " + log;
    TargetRatio(row);
    run.add(row);
    run.add(
        lineBudgetRow(row, std::vector<std::size_t>(rig.port().writeSizes().begin() +
                                                        static_cast<std::ptrdiff_t>(framesBefore),
                                                    rig.port().writeSizes().end())));
}

} // namespace tarem::bench
