// The cli group: the long verbs as the technician runs them, the real tarem-cli process
// against a fresh tarem-panel-sim for each: archive download, search and upgrade. A row
// gives the process's wall time from its start to its exit against the mandated time of
// the window model's row for the same operation, the process's CPU time from the kernel,
// and whether the verb exited with status 0 and left what it should: the whole archive in
// its file, the panel found at its address, the image in the panel's bootloader.
//
// Each run keeps a traffic file (--traffic-file: a line written as each request goes out)
// from which the row counts the exchanges the mandated time is made of.

#include "archive/event_texts.h"
#include "bench/child_process.h"
#include "bench/groups.h"
#include "bench/statistics.h"
#include "bench/waits.h"
#include "firmware/firmware_upgrade.h"
#include "firmware/packed_image.h"
#include "platform/simulator_process.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <utility>

namespace tarem::bench {

namespace {

// Long enough for the slowest verb here (the download: 16 s by the rules).
constexpr int VerbTimeoutMs = 120000;
// The address the searched panel answers at: the scan probes the 99 before it in vain.
constexpr int SearchedAddress = 100;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a traffic file without the date and time each begins with.
QList<QByteArray> trafficLines(const QString& path) {
    QList<QByteArray> lines;
    for (const QByteArray& line : readAll(path).split('\n')) {
        const qsizetype date = line.indexOf(' ');
        const qsizetype time = date < 0 ? -1 : line.indexOf(' ', date + 1);
        if (time > 0) {
            lines.append(line.mid(time + 1));
        }
    }
    return lines;
}

// The MODBUS requests the run sent, by their first line in its traffic file.
std::size_t requestsIn(const QList<QByteArray>& lines) {
    std::size_t requests = 0;
    for (const QByteArray& line : lines) {
        requests += line.startsWith("TX : ") ? 1 : 0;
    }
    return requests;
}

// The upgrade's frames: those acknowledged, by the record's end line, and every one that
// failed and was sent again.
std::size_t upgradeFramesIn(const QList<QByteArray>& lines) {
    const QByteArray prefix(firmware::text::RecordPrefix.data(),
                            static_cast<qsizetype>(firmware::text::RecordPrefix.size()));
    const QByteArray success = prefix + "END : OK, ";
    std::size_t frames = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith(success)) {
            const QByteArray count = line.mid(success.size()).split(' ').value(0);
            frames += static_cast<std::size_t>(count.toUInt());
        } else if (line.startsWith(prefix + "FRAME ")) {
            ++frames;
        }
    }
    return frames;
}

// A temporary file of the run's, not there yet.
QString freshFile(const Settings& settings, const char* name) {
    const QString path = settings.workDir + QLatin1Char('/') + QLatin1String(name);
    QFile::remove(path);
    return path;
}

// tarem-cli on the panel's port with these words after the port and its traffic file.
ChildRun runCli(const Settings& settings, const qt::SimulatorProcess& panel, const QString& traffic,
                const QStringList& words) {
    return RunChild(settings.cli,
                    QStringList{QStringLiteral("--port"),
                                QString::fromStdString(panel.devicePath()),
                                QStringLiteral("--traffic-file"), traffic} +
                        words,
                    0, VerbTimeoutMs);
}

// The row of a verb's process against its mandated time: the ratio's target as for the
// window model's row, and its exit status.
Row verbRow(std::string name, const ChildRun& child, std::size_t exchanges, double mandatedMs,
            double startMs) {
    Row row = ChildRow(std::move(name), child, exchanges);
    row.mandatedMs = exchanges > 0 ? mandatedMs : 0;
    row.require("exit status 0", child.exitedZero);
    if (exchanges > 0) {
        TargetRatio(row);
    } else {
        row.require("its exchanges in its traffic file", false);
    }
    const double beyond = row.measuredMs - row.mandatedMs;
    char note[240];
    std::snprintf(note, sizeof note,
                  "%s%.0f ms beyond the mandated time from the process's start to its exit "
                  "(%.2f ms an exchange), of which start and exit alone take about %.0f ms",
                  row.note.empty() ? "" : "\n", beyond,
                  exchanges > 0 ? beyond / static_cast<double>(exchanges) : 0.0, startMs);
    row.note += note;
    if (!child.exitedZero) {
        const QByteArray error = child.errorOutput.trimmed();
        row.note += "\nexit status " + std::to_string(child.exitCode) +
                    (error.isEmpty() ? "" : ": " + error.split('\n').last().toStdString());
    }
    return row;
}

// The same operation's row of the window model from this run, when its group ran.
void compareWithModel(Row& row, const Run& run, const std::string& modelRow) {
    for (const Row& r : run.rows) {
        if (r.name == modelRow && r.exchanges > 0) {
            char note[200];
            std::snprintf(
                note, sizeof note,
                "\nthe window model in process (\"%s\"): %.0f ms, %.3f ms CPU an exchange",
                modelRow.c_str(), r.measuredMs, r.cpuPerExchangeMs());
            row.note += note;
        }
    }
}

// archive download FILE of the whole archive: the file holds its head and every record,
// and from its second line on (the first gives the PC's date and time) it is the window
// model's file byte for byte when the download group has written that in this run.
void downloadRow(Run& run, double startMs) {
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings, ArchivePanelOptions())) {
        return;
    }
    const QString file = freshFile(run.settings, "archive-cli.txt");
    const QString traffic = freshFile(run.settings, "archive-cli.traffic");
    const ChildRun child = runCli(run.settings, panel, traffic,
                                  {QStringLiteral("archive"), QStringLiteral("download"), file});
    const std::size_t requests = requestsIn(trafficLines(traffic));
    Row row = verbRow("tarem-cli archive download 1500", child, requests,
                      DownloadSchedule.totalMs(requests), startMs);

    const QByteArray bytes = readAll(file);
    const auto lines = static_cast<std::size_t>(bytes.count("\r\n"));
    const std::size_t expected = archive::FileHeader({}, {}).size() + ArchiveRecords;
    char text[120];
    std::snprintf(text, sizeof text, "the file's head and %d records (%zu lines)", ArchiveRecords,
                  expected);
    row.require(text, lines == expected);
    std::snprintf(text, sizeof text, "\nfile of %lld bytes, %zu lines",
                  static_cast<long long>(bytes.size()), lines);
    row.note += text;
    const QByteArray model = readAll(DownloadedArchive(run.settings));
    if (!model.isEmpty()) {
        const auto afterFirstLine = [](const QByteArray& b) { return b.mid(b.indexOf('\n') + 1); };
        const bool same = !bytes.isEmpty() && afterFirstLine(bytes) == afterFirstLine(model);
        row.require("the window model's file but for its date line", same);
    } else {
        row.note += "; not compared with the window model's (the download group did not run)";
    }
    compareWithModel(row, run, "archive download 1500");
    run.add(row);
}

// search, with the panel at an address the scan reaches after a while: the probes before
// it go unanswered after the window model's search delay, as in its search row; the last
// is answered, its read ended by the silence. The verb must name the panel found.
void searchRow(Run& run, double startMs) {
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings,
                    {QStringLiteral("--address"), QString::number(SearchedAddress)})) {
        return;
    }
    const QString traffic = freshFile(run.settings, "search-cli.traffic");
    const ChildRun child =
        runCli(run.settings, panel, traffic,
               {QStringLiteral("--json"), QStringLiteral("search"), QStringLiteral("--delay"),
                QString::number(static_cast<int>(SearchDelayMs))});
    const std::size_t probes = requestsIn(trafficLines(traffic));
    const double mandated = probes > 0 ? SearchSchedule.totalMs(probes - 1) +
                                             SearchSchedule.intervalMs + AnsweredExchangeMs
                                       : 0;
    char name[64];
    std::snprintf(name, sizeof name, "tarem-cli search, panel at %d", SearchedAddress);
    Row row = verbRow(name, child, probes, mandated, startMs);

    const QJsonObject report = QJsonDocument::fromJson(child.output).object();
    const QJsonArray panels = report.value(QStringLiteral("panels")).toArray();
    const bool found =
        report.value(QStringLiteral("ok")).toBool() && panels.size() == 1 &&
        panels.at(0).toObject().value(QStringLiteral("address")).toInt() == SearchedAddress &&
        report.value(QStringLiteral("address")).toInt() == SearchedAddress;
    char text[120];
    std::snprintf(text, sizeof text, "reports the panel at %d alone", SearchedAddress);
    row.require(text, found);
    std::snprintf(text, sizeof text,
                  "\n%zu probes: %zu unanswered after %.0f ms, then the panel's answer", probes,
                  probes > 0 ? probes - 1 : 0, SearchDelayMs);
    row.note += text;
    run.add(row);
}

// upgrade IMAGE --yes: the panel's bootloader writes out the image it has assembled,
// which must be the file's flash and EEPROM as the upgrade unpacks them.
void upgradeRow(Run& run, double startMs) {
    const QString image = UpgradeImageFile(run.settings);
    if (!qt::WritePackedImage(image, firmware::EepromSize)) {
        std::fprintf(stderr, "tarem-bench: cannot write %s\n", qPrintable(image));
        return;
    }
    const QString taken = freshFile(run.settings, "firmware-cli-taken.bin");
    qt::SimulatorProcess panel;
    if (!StartPanel(panel, run.settings,
                    {QStringLiteral("--auto-bootloader"), QStringLiteral("--image-out"), taken})) {
        return;
    }
    const QString traffic = freshFile(run.settings, "upgrade-cli.traffic");
    const ChildRun child = runCli(run.settings, panel, traffic,
                                  {QStringLiteral("--yes"), QStringLiteral("upgrade"), image});
    const std::size_t frames = upgradeFramesIn(trafficLines(traffic));
    Row row = verbRow("tarem-cli upgrade, 63490 bytes", child, frames,
                      UpgradeSchedule.totalMs(frames), startMs);

    const QByteArray file = readAll(image);
    const auto unpacked =
        firmware::UnpackImage(std::span(reinterpret_cast<const std::uint8_t*>(file.constData()),
                                        static_cast<std::size_t>(file.size())));
    QByteArray expected;
    if (unpacked) {
        expected.append(reinterpret_cast<const char*>(unpacked->FlashImage.data()),
                        static_cast<qsizetype>(unpacked->FlashImage.size()));
        expected.append(reinterpret_cast<const char*>(unpacked->EepromImage.data()),
                        static_cast<qsizetype>(unpacked->EepromImage.size()));
    }
    const QByteArray inPanel = readAll(taken);
    row.require("the panel holds the image", !expected.isEmpty() && inPanel == expected);
    char text[80];
    std::snprintf(text, sizeof text, "\n%zu frames", frames);
    row.note += text;
    compareWithModel(row, run, "firmware upgrade, 63490 bytes");
    run.add(row);
}

} // namespace

void CliRows(Run& run) {
    // What starting and ending the process alone takes, told beside each row's time.
    const ChildRun version = RunChild(run.settings.cli, {QStringLiteral("--version")});
    const double startMs = version.ok ? version.wallMs : 0;
    downloadRow(run, startMs);
    searchRow(run, startMs);
    upgradeRow(run, startMs);
}

} // namespace tarem::bench
