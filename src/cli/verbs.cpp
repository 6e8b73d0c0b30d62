/*
 * Defines the verbs that drive the window model's status, command and link pages, and the registry
 * through which every verb is found. That registry includes the configuration, backup and
 * operation groups. Each verb's start sets controls or clicks buttons as the technician would. The
 * session then runs the event loop until the operation is idle, and the verb's report reads the
 * texts the model shows into plain lines and a JSON object. The parameter tables are constexpr
 * arrays, and their indexes are the Args indexes that start and report read.
 */
#include "cli/verbs.h"

#include "app/settings.h"
#include "cli/report_text.h"
#include "cli/session.h"
#include "monitor/commands.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <vector>

namespace tarem::cli {

namespace {

// --- ports ---

void startPorts(Session& session, const Args&) {
    // As a press on the menu bar: the port list is built again.
    session.form().TeMenuBar1MouseDown();
}

// Each port menu item becomes one line; the checked item gets a tab and "*".
void reportPorts(Session& session, const Args&, Report& out) {
    QJsonArray ports;
    for (const ui::MenuItem* item : session.form().frame.PORT1.items()) {
        out.lines.push_back(item->caption() + (item->checked() ? "\t*" : ""));
        ports.append(QJsonObject{{"name", Utf8(item->caption())}, {"current", item->checked()}});
    }
    out.json.insert("ports", ports);
}

// --- status ---

constexpr std::array<Param, 1> StatusParams{{{ParamKind::Flag, "--watch"}}};

// --watch arrives as args[0].value 1. The page's box is set to match before its button is pressed,
// so a run without --watch clears a box left ticked.
void startStatus(Session& session, const Args& args) {
    auto& page = session.form().status;
    page.CB_X0.setChecked(args[0].value == 1);
    page.BUTT_A1.click();
}

void reportStatus(Session& session, const Args&, Report& out) {
    auto& page = session.form().status;
    QJsonArray loops;
    for (const ui::Grid* grid : {&page.StatusGrid_A, &page.StatusGrid_B}) {
        // Row 0 of grids A and B is skipped; the caption in its third column labels the third
        // value on every line.
        for (int row = 1; row < grid->rows(); ++row) {
            const std::string name = Trimmed(grid->cell(0, row));
            const std::string state = Trimmed(grid->cell(1, row));
            const std::string aspt = Trimmed(grid->cell(2, row));
            out.lines.push_back(name + ": " + state + "; " + Trimmed(grid->cell(2, 0)) + ": " +
                                aspt);
            loops.append(
                QJsonObject{{"name", Utf8(name)}, {"state", Utf8(state)}, {"aspt", Utf8(aspt)}});
        }
    }
    QJsonArray outputs;
    const ui::Grid& grid = page.StatusGrid_C;
    // Grid C is read from row 0, with each row's name in column 1 and its state in column 2.
    for (int row = 0; row < grid.rows(); ++row) {
        const std::string name = Trimmed(grid.cell(1, row));
        const std::string state = Trimmed(grid.cell(2, row));
        out.lines.push_back(name + ": " + state);
        outputs.append(QJsonObject{{"name", Utf8(name)}, {"state", Utf8(state)}});
    }
    out.lines.push_back(page.TeLabel1.caption());
    out.json.insert("loops", loops);
    out.json.insert("outputs", outputs);
    out.json.insert("clock", Utf8(page.TeLabel1.caption()));
    // The panel's time and the difference go into the JSON only when the page has a panel clock.
    // The time is zero-padded, so 9:05:07 becomes "09:05:07".
    if (page.PanelClock) {
        const monitor::TimeOfDay& t = page.PanelClock->panel;
        out.json.insert("panelTime",
                        QString::asprintf("%02d:%02d:%02d", t.hour, t.minute, t.second));
        out.json.insert("dT", page.PanelClock->difference);
    }
}

// --- command ---

// The command verb's words and the buttons they press.
constexpr std::array<std::string_view, 4> CommandNames{"reset", "fault-reset", "sound-off",
                                                       "sound-off-all"};
// These buttons match CommandNames index by index: the word's choice index picks the button, so
// "sound-off" (index 2) presses BUTT_A6.
constexpr std::array<std::string_view, 4> CommandButtons{"BUTT_A7", "BUTT_A8", "BUTT_A6",
                                                         "BUTT_A9"};
constexpr std::array<Param, 1> CommandParams{{{ParamKind::Choice, "COMMAND", CommandNames}}};

void startCommand(Session& session, const Args& args) {
    const std::string_view button = CommandButtons.at(static_cast<std::size_t>(args[0].value));
    const auto* command =
        std::find_if(monitor::Commands.begin(), monitor::Commands.end(),
                     [button](const monitor::Command& c) { return c.button == button; });
    // A button that monitor::Commands does not list, or lists without broadcast, is treated as
    // expecting an answer.
    if (command != monitor::Commands.end() && command->broadcast) {
        session.expectNoAnswer();
    }
    session.control<ui::Button>(button).click();
}

void reportCommand(Session& session, const Args&, Report& out) {
    ReportResult(session, out);
    // For a broadcast, the lines from ReportResult are replaced, while its JSON is kept and gains
    // "broadcast".
    if (!session.answerExpected()) {
        // The log's time-out is the broadcast's normal end: say what happened instead.
        out.lines.assign({"sent to every panel on the line (broadcast): no answer is expected"});
        out.json.insert("broadcast", true);
    }
}

// --- loop ---

// The loop verb's words, in the order of the status page's mode boxes.
constexpr std::array<std::string_view, 3> LoopModeNames{"reset", "disarm", "arm"};
// The mode words map by index onto monitor::LoopModes, and the assertion keeps both lists the same
// length.
static_assert(LoopModeNames.size() == monitor::LoopModes.size());
// N runs from 1 to the number of loop buttons; startLoop subtracts 1 to index them, so N = 1
// presses the first button.
constexpr std::array<Param, 2> LoopParams{{
    {ParamKind::Choice, "MODE", LoopModeNames},
    {ParamKind::Number, "N", {}, 1, static_cast<int>(monitor::LoopButtons.size())},
}};

void startLoop(Session& session, const Args& args) {
    const auto& mode = monitor::LoopModes.at(static_cast<std::size_t>(args[0].value));
    // Checking a mode box unchecks the other two, as a click on it does.
    session.control<ui::CheckBox>(mode.box).setChecked(true);
    const auto& button = monitor::LoopButtons.at(static_cast<std::size_t>(args[1].value - 1));
    session.control<ui::Button>(button.name).click();
}

// --- address ---

constexpr std::array<Param, 1> AddressParams{{{ParamKind::Number, "NEW", {}, 1, 247}}};

void startAddress(Session& session, const Args& args) {
    auto& settings = session.form().connection;
    // The parameter table has already limited the address to 1 through 247; the spin edit is set
    // before the write button is pressed.
    settings.TeSpinEdit2.setValue(args[0].value);
    settings.BUTT_B1.click();
}

void reportLinkSettings(Session& session, const Args&, Report& out) {
    auto& form = session.form();
    const std::string& address = form.connection.TeLabel5.caption();
    // Status bar panel 2 is reported as the device and panel 1 as the local side. panelAddress
    // comes from the link state as a number, not from a caption.
    const std::string& device = form.frame.StatusBar1.panelText(2);
    const std::string& local = form.frame.StatusBar1.panelText(1);
    out.lines = {address, device, local};
    out.json.insert("address", Utf8(address));
    out.json.insert("device", Utf8(device));
    out.json.insert("local", Utf8(local));
    out.json.insert("panelAddress", form.link.state.DeviceAddress);
}

// --- panel-baud ---

constexpr auto BaudChoices = [] {
    // The rate texts are copied into string_views at compile time, so a RATE word's choice index
    // equals its index in link::BaudTexts, which is what startPanelBaud compares with BaudIndex.
    std::array<std::string_view, link::BaudTexts.size()> texts{};
    std::copy(link::BaudTexts.begin(), link::BaudTexts.end(), texts.begin());
    return texts;
}();
constexpr std::array<Param, 1> PanelBaudParams{{{ParamKind::Choice, "RATE", BaudChoices}}};

// The panel answers at the line's rate: that is the rate it has. Asked for that rate, the
// verb reads the panel's state once to be sure it answers, and writes nothing. The list
// beside the rate shows its start entry, not the panel's rate, so when it shows the wanted
// rate already the line's rate is chosen first (the panel has it: nothing changes), as a
// technician would in the window, and then the wanted one.
void startPanelBaud(Session& session, const Args& args) {
    app::TForm1& form = session.form();
    const int wanted = args[0].value;
    // The rate the link runs at, which is the rate the panel answers at.
    const int line = form.link.state.BaudIndex;
    NoteChoice(session, "panel-baud",
               std::string(link::BaudTexts.at(static_cast<std::size_t>(line))),
               std::string(link::BaudTexts.at(static_cast<std::size_t>(wanted))), wanted == line);
    if (wanted == line) {
        // At the same rate, the watch box is cleared so that the status button reads only once.
        form.status.CB_X0.setChecked(false);
        form.status.BUTT_A1.click();
        return;
    }
    auto& list = form.connection.TeSComboBox1;
    if (list.itemIndex() == wanted) {
        list.choose(line);
        // settle runs the first choice until it is idle; if that failed or was interrupted, the
        // wanted rate is not chosen.
        if (!session.settle()) {
            return;
        }
    }
    list.choose(wanted);
}

void reportPanelBaud(Session& session, const Args& args, Report& out) {
    // The link settings are printed only when a rate was written; the found lines are always
    // printed.
    if (ChoiceWritten(session)) {
        reportLinkSettings(session, args, out);
    }
    ReportFound(session, out);
}

// The fields are given by position: after report come watchParam (status watches through its
// parameter 0), judge and listsPorts (set only for ports).
constexpr std::array<Verb, 6> Verbs{{
    {"ports",
     "list the serial ports (* marks the one in use)",
     {},
     startPorts,
     reportPorts,
     -1,
     nullptr,
     true},
    {"status", "read the panel's state once, or every second until interrupted", StatusParams,
     startStatus, reportStatus, 0},
    {"command", "panel reset, fault reset, sound off, or sound off at every panel", CommandParams,
     startCommand, reportCommand},
    {"loop", "reset, disarm or arm loop N (1 to 16)", LoopParams, startLoop, reportCommand},
    {"address", "give the panel the address NEW (1 to 247)", AddressParams, startAddress,
     reportLinkSettings},
    {"panel-baud",
     "set the panel's baud rate, unless the line is at it already; the PC port follows",
     PanelBaudParams, startPanelBaud, reportPanelBaud},
}};

} // namespace

std::span<const Verb> AllVerbs() {
    // The list is built once, on the first call, and kept for the program's life, so the span and
    // FindVerb's pointers stay valid. It holds these six verbs, then the configuration, backup and
    // operation verbs.
    static const std::vector<Verb> all = [] {
        std::vector<Verb> verbs(Verbs.begin(), Verbs.end());
        for (auto group : {ConfigVerbs(), BackupVerbs(), OperationVerbs()}) {
            verbs.insert(verbs.end(), group.begin(), group.end());
        }
        return verbs;
    }();
    return all;
}

const Verb* FindVerb(std::string_view name) {
    const auto verbs = AllVerbs();
    // Returns the first verb with exactly that name, or nullptr for an unknown name.
    const auto it =
        std::find_if(verbs.begin(), verbs.end(), [name](const Verb& v) { return v.name == name; });
    return it != verbs.end() ? &*it : nullptr;
}

std::string NamesHelp() {
    std::string text = "\nset-param NAME VALUE: VALUE is the number written or the window's text\n";
    // Each parameter line pairs every value number with its window text, the two forms
    // ParseParameterValue accepts.
    for (std::size_t i = 0; i < app::ParameterCount; ++i) {
        text += "  " + std::string(app::ParameterKey(i)) + "  " + app::ParameterWindowName(i) + ":";
        const auto choices = app::ParameterChoices(i);
        for (std::size_t k = 0; k < choices.size(); ++k) {
            text +=
                (k == 0 ? " " : ", ") + std::to_string(choices[k].value) + " " + choices[k].text;
        }
        text += "\n";
    }
    text += "\nset-loop LOOP ATTRIBUTE VALUE: ATTRIBUTE is the column's caption or name, VALUE "
            "the\nposition in its list or the entry's text\n";
    for (const config::LoopAttribute& a : config::LoopColumns) {
        text += "  " + std::string(a.name) + " (" + std::string(a.caption) + "):";
        for (std::size_t k = 0; k < a.choices.size(); ++k) {
            // The attribute's column index is derived from its place in LoopColumns. The positions
            // listed are the numbers ParseLoopValue accepts, and each is shown with its trimmed
            // text.
            text += (k == 0 ? " " : ", ") + std::to_string(k) + " " +
                    app::LoopValueText(static_cast<int>(&a - config::LoopColumns.data()),
                                       static_cast<int>(k));
        }
        text += "\n";
    }
    return text;
}

} // namespace tarem::cli
