// The verbs of the long operations: the archive readings, the device search and the
// firmware upgrade. They retry failed requests, so their end is judged by how the
// operation ended, not by its worst exchange.

#include "cli/report_text.h"
#include "cli/session.h"
#include "cli/target_file.h"
#include "cli/verbs.h"

#include <QJsonArray>

namespace tarem::cli {

namespace {

// How the verb's operation ended; an operation that never began (its file was refused, its
// first request could not be written) is a local failure.
Outcome operationOutcome(const Session& session) {
    const auto end = session.operationEnd();
    return end ? OutcomeOf(*end) : Outcome::LocalFailure;
}

// The traffic log's message lines ("   : ..."), as the operation left them.
void reportMessages(Session& session, const Args&, Report& out) {
    QJsonArray lines;
    for (std::string& line : link::MessageLines(session.form().link.log.memo().lines())) {
        lines.append(Utf8(line));
        out.lines.push_back(std::move(line));
    }
    out.json.insert("log", lines);
}

// --- archive ---

constexpr std::array<std::string_view, 4> ArchiveActions{"count", "last20", "clear", "download"};
enum ArchiveAction { Count, LastTwenty, Clear, Download };
// The order of archive::RecordFormat.
constexpr std::array<std::string_view, 3> ArchiveFormats{"text", "csv", "json"};
constexpr std::array<Param, 5> ArchiveParams{{
    {ParamKind::Choice, "ACTION", ArchiveActions},
    {ParamKind::Text, "FILE", {}, 0, 0, true},
    {ParamKind::Flag, "--force"},
    {ParamKind::Flag, "--format"},
    {ParamKind::Choice, "FORMAT", ArchiveFormats, 0, 0, true, true},
}};

void startArchive(Session& session, const Args& args) {
    app::TForm1& form = session.form();
    auto& page = form.archive;
    const bool download = args[0].value == Download;
    const bool force = args[2].value == 1;
    const bool formatGiven = args[3].value == 1;
    // Checked first: after another action, the word that follows --format stands in FILE's
    // place.
    if (formatGiven && !download) {
        session.refuse("archive: only download takes --format");
        return;
    }
    if (formatGiven && args[4].text.empty()) {
        session.refuse("archive: --format needs text, csv or json");
        return;
    }
    if (download != !args[1].text.empty() || (force && !download)) {
        session.refuse(download ? "archive download: FILE is missing"
                                : "archive: only download takes a FILE or --force");
        return;
    }
    // The window asks before it overwrites a file; here --force is that answer.
    if (download && !MayWrite(session, "archive download", args[1].text, force)) {
        return;
    }
    // The page is shown as a click on its tab would show it; that sends nothing.
    form.frame.TePageControl1.setActivePage(form.frame.TeTabSheet5);
    switch (static_cast<ArchiveAction>(args[0].value)) {
    case Count:
        page.File_ButtC.click();
        break;
    case LastTwenty:
        page.File_ButtB.click();
        break;
    case Clear:
        page.File_ButtD.click();
        break;
    case Download:
        session.dialogs().file = session.path(args[1].text);
        page.FileFormat = static_cast<archive::RecordFormat>(args[4].value);
        page.File_ButtA.click();
        break;
    }
}

Outcome judgeArchive(Session& session, const Args& args, Outcome worst) {
    if (args[0].value == Count || args[0].value == Clear) {
        return worst;
    }
    return operationOutcome(session);
}

void reportArchive(Session& session, const Args& args, Report& out) {
    reportMessages(session, args, out);
    if (args[0].value != LastTwenty) {
        return;
    }
    const ui::Grid& grid = session.form().archive.FileGrid;
    QJsonArray rows;
    for (int row = 1; row < grid.rows(); ++row) {
        std::string line;
        QJsonArray cells;
        for (int column = 0; column < grid.columns(); ++column) {
            const std::string cell = Trimmed(grid.cell(column, row));
            line += (column == 0 ? "" : "\t") + cell;
            cells.append(Utf8(cell));
        }
        if (Trimmed(grid.cell(0, row)).empty()) {
            continue; // fewer than 20 records
        }
        out.lines.push_back(line);
        rows.append(cells);
    }
    out.json.insert("records", rows);
}

// --- search ---

constexpr std::array<std::string_view, 1> AllRates{"all"};
constexpr std::array<Param, 5> SearchParams{{
    {ParamKind::Flag, "--delay"},
    {ParamKind::Number, "MS", {}, 100, 350, true, true},
    {ParamKind::Flag, "--all"},
    {ParamKind::Flag, "--baud"},
    {ParamKind::Choice, "RATE", AllRates, 0, 0, true, true},
}};
enum SearchArg { DelayFlag, DelayMs, AllFlag, BaudFlag, BaudRate };

// The PC port's rates a scan of every rate tries: 9600 (the panel's factory rate) first.
constexpr std::array<std::size_t, 8> ScanBaudOrder{3, 0, 1, 2, 4, 5, 6, 7};

void startSearch(Session& session, const Args& args) {
    app::TForm1& form = session.form();
    if (args[DelayFlag].value == 1) {
        const auto& items = search::DeviceSearch::DelayItems;
        const auto* item =
            std::find_if(items.begin(), items.end(), [&](const search::DeviceSearch::DelayItem& d) {
                return d.delayMs == args[DelayMs].value;
            });
        if (item == items.end()) {
            session.refuse("search: --delay must be 100, 150, 200, 250, 300 or 350");
            return;
        }
        (form.frame.*(item->item)).click();
    }
    form.search.findAll = args[AllFlag].value == 1;
    if (args[BaudFlag].value == 0) {
        form.frame.CustomItem5.click();
        return;
    }
    // A panel at an unknown rate: a scan at each rate the panel offers, until one finds it.
    for (const std::size_t index : ScanBaudOrder) {
        form.frame.baudItems().at(index)->click();
        form.frame.CustomItem5.click();
        session.settle();
        if (session.stopRequested() || session.operationEnd() == link::EndCause::Completed) {
            return;
        }
    }
}

Outcome judgeSearch(Session& session, const Args&, Outcome) {
    return operationOutcome(session);
}

void reportSearch(Session& session, const Args& args, Report& out) {
    const app::TForm1& form = session.form();
    QJsonArray panels;
    for (const auto& panel : form.search.found()) {
        out.lines.push_back(
            "address " + link::FormatZeroPadded(panel.address, 3) + ": " +
            (panel.sixteenLoops() ? "ТАРЕМ-16И V2 (16 loops)" : "ТАРЕМ-16И-01 V2 (8 loops)"));
        panels.append(QJsonObject{{"address", panel.address}, {"model", panel.model}});
    }
    if (args[AllFlag].value == 0) {
        out.lines.clear();
        reportMessages(session, args, out);
    }
    out.json.insert("panels", panels);
    out.json.insert("address", form.link.state.DeviceAddress);
    out.json.insert("baud", static_cast<int>(link::BaudRates.at(form.link.state.BaudIndex)));
}

// --- upgrade ---

constexpr std::array<Param, 1> UpgradeParams{{{ParamKind::Text, "FILE"}}};

void startUpgrade(Session& session, const Args& args) {
    session.dialogs().file = args[0].text;
    session.form().frame.CustomItem13.click();
}

Outcome judgeUpgrade(Session& session, const Args&, Outcome) {
    return operationOutcome(session);
}

constexpr std::array<Verb, 3> Verbs{{
    {"archive",
     "the archive: its record count, the last 20 records, clearing it, or the whole of it "
     "into the file FILE (- for standard output), as the window's text file or as UTF-8 CSV "
     "or JSON (--format; text when not given; --force overwrites an existing FILE)",
     ArchiveParams, startArchive, reportArchive, -1, judgeArchive, false, 1},
    {"search",
     "look for a panel at the addresses 1 to 247; MS: the wait for each answer; --all: every "
     "panel on the bus; --baud all: at each line speed, 9600 first, until one is found",
     SearchParams, startSearch, reportSearch, -1, judgeSearch},
    {"upgrade", "load the firmware image FILE into the panel's bootloader", UpgradeParams,
     startUpgrade, reportMessages, -1, judgeUpgrade},
}};

} // namespace

std::span<const Verb> OperationVerbs() {
    return Verbs;
}

Interruption InterruptVerb(Session& session, const Verb& verb, const Args& args) {
    app::TForm1& form = session.form();
    if (verb.name == "upgrade") {
        // A bootloader left halfway holds no firmware: the panel would not start.
        return form.link.IdleOnly() ? Interruption::AtNextEnd : Interruption::GoesOn;
    }
    if (form.link.IdleOnly()) {
        return Interruption::AtNextEnd;
    }
    if (verb.name == "archive") {
        // The reading's button is its stop button while it runs.
        (args[0].value == Download ? form.archive.File_ButtA : form.archive.File_ButtB).click();
        return Interruption::Stopped;
    }
    if (verb.name == "search") {
        form.frame.CustomItem5.click();
        return Interruption::Stopped;
    }
    return Interruption::AtNextEnd;
}

std::string StoppedSummary(Session& session, const Verb& verb, const Args& args) {
    const app::TForm1& form = session.form();
    if (verb.name == "archive" && args[0].value == Download) {
        const auto& page = form.archive;
        const std::int32_t written = page.FileRecordNumber - 1;
        return std::to_string(written) + " of " + std::to_string(written + page.RecordsLeft) +
               " records " +
               (session.path(args[1].text) == args[1].text ? "in " + args[1].text
                                                           : std::string("on standard output"));
    }
    if (verb.name == "search") {
        return "stopped at address " + std::to_string(form.link.state.DeviceAddress);
    }
    return {};
}

} // namespace tarem::cli
