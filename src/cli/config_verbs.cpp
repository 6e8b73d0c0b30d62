// The verbs of the configuration pages: read and print the settings, write one of them,
// the model, the clock and the factory reset.

#include "app/settings.h"
#include "cli/report_text.h"
#include "cli/session.h"
#include "cli/verbs.h"

#include <QJsonArray>

namespace tarem::cli {

namespace {

// Used by clock-set, whose report is only the exchange's result.
void reportResultOnly(Session& session, const Args&, Report& out) {
    ReportResult(session, out);
}

// --- params, loops, matrix: read and print ---

void reportParameters(Session& session, Report& out) {
    // The settings as the form shows them after the read that startParams clicked. A parameter
    // with no value prints through ParameterValueText and goes into the JSON as null.
    const app::Settings s = app::ShownSettings(session.form());
    QJsonArray items;
    // Each parameter gives one "name: value" line and one JSON object with its key, name,
    // register, raw value and text.
    for (std::size_t i = 0; i < app::ParameterCount; ++i) {
        const std::string name = app::ParameterWindowName(i);
        const std::string value = app::ParameterValueText(i, s.parameters[i]);
        out.lines.push_back(name + ": " + value);
        items.append(
            QJsonObject{{"key", Utf8(app::ParameterKey(i))},
                        {"name", Utf8(name)},
                        {"register", app::ParameterRegister(i)},
                        {"value", s.parameters[i] ? QJsonValue(*s.parameters[i]) : QJsonValue()},
                        {"text", Utf8(value)}});
    }
    out.json.insert("parameters", items);
}

void reportLoops(Session& session, Report& out) {
    app::TForm1& form = session.form();
    const app::Settings s = app::ShownSettings(form);
    QJsonArray loops;
    // Loops are numbered from 1 to config::LoopCount, but s.loops is indexed from zero, hence loop
    // - 1.
    for (int loop = 1; loop <= config::LoopCount; ++loop) {
        std::string line = form.loops.rowCaption(loop).caption() + ":";
        QJsonObject attributes;
        for (int c = 0; c < config::AttributeCount; ++c) {
            // The position is the chosen item's index. A negative position means nothing is chosen
            // and goes into the JSON as null.
            const int position =
                s.loops[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(c)];
            const std::string text = app::LoopValueText(c, position);
            // The first attribute follows the colon after a space and the rest after "; ", giving
            // "LOOP: A: x; B: y".
            line += (c == 0 ? " " : "; ") + form.loops.columnCaption(c).caption() + ": " + text;
            // JSON attributes are keyed by the column's fixed name in config::LoopColumns, not by
            // its caption, and the caption is kept beside the value.
            attributes.insert(Utf8(config::LoopColumns[static_cast<std::size_t>(c)].name),
                              QJsonObject{{"caption", Utf8(form.loops.columnCaption(c).caption())},
                                          {"value", position < 0 ? QJsonValue() : position},
                                          {"text", Utf8(text)}});
        }
        out.lines.push_back(line);
        loops.append(QJsonObject{{"name", Utf8(form.loops.rowCaption(loop).caption())},
                                 {"attributes", attributes}});
    }
    out.json.insert("loops", loops);
}

void reportMatrix(Session& session, Report& out) {
    app::TForm1& form = session.form();
    const app::Settings s = app::ShownSettings(form);
    QJsonArray rows;
    // Each matrix word is one column (loop), and its bit output - 1 ties that output to it. For
    // output 3 the mask is 1U << 2 = 4, so a column word 0x0005 holds outputs 1 and 3.
    for (int output = 1; output <= app::MatrixOutputs; ++output) {
        std::string line = app::MatrixRowCaption(form, output) + ":";
        QJsonArray columns;
        for (int column = 1; column <= app::MatrixColumns; ++column) {
            if ((s.matrix[static_cast<std::size_t>(column - 1)] &
                 (1U << static_cast<unsigned>(output - 1))) != 0) {
                const std::string caption = app::MatrixColumnCaption(form, column);
                // The first tied column follows the colon after a space and the rest after ", ".
                line += (columns.isEmpty() ? " " : ", ") + caption;
                columns.append(Utf8(caption));
            }
        }
        // An output tied to no column prints "-" and gets an empty JSON array.
        if (columns.isEmpty()) {
            line += " -";
        }
        out.lines.push_back(line);
        rows.append(
            QJsonObject{{"name", Utf8(app::MatrixRowCaption(form, output))}, {"loops", columns}});
    }
    out.json.insert("matrix", rows);
    // The raw words are also reported in column order, one number per column.
    QJsonArray words;
    for (std::uint16_t w : s.matrix) {
        words.append(w);
    }
    out.json.insert("words", words);
}

// Clicks the page's read button; printParams then reports what the read left on the form.
void startParams(Session& session, const Args&) {
    session.form().parameters.BUTT_A2.click();
}
void printParams(Session& session, const Args&, Report& out) {
    reportParameters(session, out);
}
void startLoops(Session& session, const Args&) {
    session.form().loops.BUTT_C1.click();
}
void printLoops(Session& session, const Args&, Report& out) {
    reportLoops(session, out);
}
void startMatrix(Session& session, const Args&) {
    session.form().aspt.TeButton2.click();
}
void printMatrix(Session& session, const Args&, Report& out) {
    reportMatrix(session, out);
}

// --- set-param, set-loop, model: read the panel's value, then choose the new one ---

// The write's result line, or the line saying that nothing was written.
void reportChoice(Session& session, const Args&, Report& out) {
    // ReportFound follows in either case.
    if (ChoiceWritten(session)) {
        ReportResult(session, out);
    }
    ReportFound(session, out);
}

// startSetParam reads NAME as args[0] and VALUE as args[1].
constexpr std::array<Param, 2> SetParamParams{{
    {ParamKind::Text, "NAME"},
    {ParamKind::Text, "VALUE"},
}};

void startSetParam(Session& session, const Args& args) {
    // The name and the value are both checked before anything is clicked, so a refusal sends
    // nothing to the panel.
    const int index = app::FindParameter(args[0].text);
    if (index < 0) {
        session.refuse("set-param: no parameter '" + args[0].text + "' (see --help)");
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const auto value = app::ParseParameterValue(i, args[1].text);
    if (!value) {
        session.refuse("set-param: " + args[0].text + " cannot be '" + args[1].text +
                       "' (see --help)");
        return;
    }
    app::TForm1& form = session.form();
    // The parameters are read first so that held is the panel's value. When settle fails, the verb
    // stops without writing.
    form.parameters.BUTT_A2.click();
    if (!session.settle()) {
        return;
    }
    // Judged by the panel's whole word: a word no option writes may show as the option.
    const auto held = app::PanelSettings(form).parameters[i];
    NoteChoice(session, args[0].text, app::ParameterValueText(i, held),
               app::ParameterValueText(i, *value), held == value);
    // An equal value is not written; NoteChoice has already recorded that the two were the same.
    if (held != value) {
        app::WriteParameter(form, i, *value);
    }
}

// LOOP is a number from 1 to config::LoopCount and is used as given, as args[0].value.
constexpr std::array<Param, 3> SetLoopParams{{
    {ParamKind::Number, "LOOP", {}, 1, config::LoopCount},
    {ParamKind::Text, "ATTRIBUTE"},
    {ParamKind::Text, "VALUE"},
}};

void startSetLoop(Session& session, const Args& args) {
    const int column = app::FindLoopAttribute(args[1].text);
    if (column < 0) {
        session.refuse("set-loop: no attribute '" + args[1].text + "' (see --help)");
        return;
    }
    // A negative position means the value is not one of the attribute's choices.
    const int position = app::ParseLoopValue(column, args[2].text);
    if (position < 0) {
        session.refuse("set-loop: " + args[1].text + " cannot be '" + args[2].text +
                       "' (see --help)");
        return;
    }
    app::TForm1& form = session.form();
    form.loops.BUTT_C1.click();
    if (!session.settle()) {
        return;
    }
    const int loop = args[0].value;
    // The box's item index after the read is the panel's current position, compared with the
    // requested one.
    const int shown = form.loops.CBox(loop, column).itemIndex();
    NoteChoice(session, app::LoopAttributeWindowName(form, loop, column),
               app::LoopValueText(column, shown), app::LoopValueText(column, position),
               shown == position);
    app::ChooseLoopAttribute(form, loop, column, position);
}

constexpr std::array<std::string_view, 2> OnOff{"on", "off"};
// STATE's first choice is "on", so value 0 means on.
constexpr std::array<Param, 3> SetMatrixParams{{
    {ParamKind::Number, "ASPT", {}, 1, app::MatrixOutputs},
    {ParamKind::Number, "LOOP", {}, 1, app::MatrixColumns},
    {ParamKind::Choice, "STATE", OnOff},
}};

// The page writes the whole matrix at once: it is read first, so that only the one box
// changes, and then written.
void startSetMatrix(Session& session, const Args& args) {
    app::TForm1& form = session.form();
    form.aspt.TeButton2.click();
    if (!session.settle()) {
        return;
    }
    // CB_X takes the loop first and the output second. Every other box still holds what the read
    // just showed, so TeButton1 writes the matrix back with one box changed.
    form.aspt.CB_X(args[1].value, args[0].value).choose(args[2].value == 0);
    form.aspt.TeButton1.click();
}

void reportMatrixWrite(Session& session, const Args&, Report& out) {
    ReportResult(session, out);
    reportMatrix(session, out);
}

// --- model ---

constexpr std::array<std::string_view, 2> Models{"16", "8"};
// When MODEL is left out, args[0].text is empty and the verb only reads the model.
constexpr std::array<Param, 1> ModelParams{{{ParamKind::Choice, "MODEL", Models, 0, 0, true}}};

void startModel(Session& session, const Args& args) {
    app::TForm1& form = session.form();
    form.calibration.TeButton3.click();
    // The model is read in any case; with no MODEL given, the verb ends after the click and
    // reportModel prints what was read.
    if (args[0].text.empty() || !session.settle()) {
        return;
    }
    // Choice index 0 is "16", so 16 loops; index 1 is "8", so 8 loops.
    const int loops = args[0].value == 0 ? 16 : 8;
    const auto shown = app::ShownModel(form);
    // A shown model that is not known is not equal to either count, so it is reported as
    // differing.
    NoteChoice(session, "model", app::ModelText(form, shown), app::ModelText(form, loops),
               shown == loops);
    app::ChooseModel(form, loops);
}

void reportModel(Session& session, const Args& args, Report& out) {
    // A MODEL that was given gets the same report as the other writes.
    if (!args[0].text.empty()) {
        reportChoice(session, args, out);
        return;
    }
    app::TForm1& form = session.form();
    const auto model = app::ShownModel(form);
    const std::string text = app::ModelText(form, model);
    out.lines.push_back(text);
    // The model is the loop count, or null when no model is shown.
    out.json.insert("model", model ? QJsonValue(*model) : QJsonValue());
    out.json.insert("text", Utf8(text));
}

// --- clock-set, factory-reset ---

void startClockSet(Session& session, const Args&) {
    session.form().parameters.TimeSet_Butt.click();
}

void startFactoryReset(Session& session, const Args&) {
    session.form().parameters.BUTT_A3.click();
}

// After the reset, the connection page's address label and the status bar's third panel are
// reported, both as lines and under "address" and "device".
void reportFactoryReset(Session& session, const Args&, Report& out) {
    ReportResult(session, out);
    const auto& form = session.form();
    out.lines.push_back(form.connection.TeLabel5.caption());
    out.lines.push_back(form.frame.StatusBar1.panelText(2));
    out.json.insert("address", Utf8(form.connection.TeLabel5.caption()));
    out.json.insert("device", Utf8(form.frame.StatusBar1.panelText(2)));
}

// Each entry gives the verb's name, its help text, its parameters, the start function that clicks,
// and the report function.
constexpr std::array<Verb, 9> Verbs{{
    {"params", "read and print the device parameters", {}, startParams, printParams},
    {"loops", "read and print the 8 attributes of the 16 loops", {}, startLoops, printLoops},
    {"matrix", "read and print the АСПТ matrix", {}, startMatrix, printMatrix},
    {"model", "read the panel's model, or set it to 16 or 8 loops unless it is that already",
     ModelParams, startModel, reportModel},
    {"set-param",
     "write one device parameter (NAME and VALUE below) unless the panel has that value",
     SetParamParams, startSetParam, reportChoice},
    {"set-loop",
     "write one attribute of loop LOOP (ATTRIBUTE and VALUE below) unless the panel has that value",
     SetLoopParams, startSetLoop, reportChoice},
    {"set-matrix", "tie output ASPT to loop LOOP (17: ГРУППА) or untie it; writes the matrix",
     SetMatrixParams, startSetMatrix, reportMatrixWrite},
    {"clock-set",
     "set the panel's clock and date to the PC's",
     {},
     startClockSet,
     reportResultOnly},
    {"factory-reset",
     "set the panel back to its factory settings",
     {},
     startFactoryReset,
     reportFactoryReset},
}};

} // namespace

// Returns a view of the static table, which lives as long as the program.
std::span<const Verb> ConfigVerbs() {
    return Verbs;
}

} // namespace tarem::cli
