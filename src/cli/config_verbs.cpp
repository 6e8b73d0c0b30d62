// The verbs of the configuration pages: read and print the settings, write one of them,
// the model, the clock, the factory reset, and the backup and restore of them all.

#include "cli/backup.h"
#include "cli/report_text.h"
#include "cli/session.h"
#include "cli/target_file.h"
#include "cli/verbs.h"

#include <QDateTime>
#include <QJsonArray>

namespace tarem::cli {

namespace {

void reportResultOnly(Session& session, const Args&, Report& out) {
    ReportResult(session, out);
}

// --- params, loops, matrix: read and print ---

void reportParameters(Session& session, Report& out) {
    const Settings s = ShownSettings(session.form());
    QJsonArray items;
    for (std::size_t i = 0; i < ParameterNames.size(); ++i) {
        const std::string name = ParameterWindowName(i);
        const std::string value = ParameterValueText(i, s.parameters[i]);
        out.lines.push_back(name + ": " + value);
        items.append(
            QJsonObject{{"key", Utf8(ParameterNames[i].key)},
                        {"name", Utf8(name)},
                        {"register", ParameterNames[i].reg},
                        {"value", s.parameters[i] ? QJsonValue(*s.parameters[i]) : QJsonValue()},
                        {"text", Utf8(value)}});
    }
    out.json.insert("parameters", items);
}

void reportLoops(Session& session, Report& out) {
    app::TForm1& form = session.form();
    const Settings s = ShownSettings(form);
    QJsonArray loops;
    for (int loop = 1; loop <= config::LoopCount; ++loop) {
        std::string line = form.loops.rowCaption(loop).caption() + ":";
        QJsonObject attributes;
        for (int c = 0; c < config::AttributeCount; ++c) {
            const int position =
                s.loops[static_cast<std::size_t>(loop - 1)][static_cast<std::size_t>(c)];
            const std::string text = LoopValueText(c, position);
            line += (c == 0 ? " " : "; ") + form.loops.columnCaption(c).caption() + ": " + text;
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
    const Settings s = ShownSettings(form);
    QJsonArray rows;
    for (int output = 1; output <= MatrixOutputs; ++output) {
        std::string line = MatrixRowCaption(form, output) + ":";
        QJsonArray columns;
        for (int column = 1; column <= MatrixColumns; ++column) {
            if ((s.matrix[static_cast<std::size_t>(column - 1)] &
                 (1U << static_cast<unsigned>(output - 1))) != 0) {
                const std::string caption = MatrixColumnCaption(form, column);
                line += (columns.isEmpty() ? " " : ", ") + caption;
                columns.append(Utf8(caption));
            }
        }
        if (columns.isEmpty()) {
            line += " -";
        }
        out.lines.push_back(line);
        rows.append(
            QJsonObject{{"name", Utf8(MatrixRowCaption(form, output))}, {"loops", columns}});
    }
    out.json.insert("matrix", rows);
    QJsonArray words;
    for (std::uint16_t w : s.matrix) {
        words.append(w);
    }
    out.json.insert("words", words);
}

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

// --- set-param, set-loop, set-matrix ---

constexpr std::array<Param, 2> SetParamParams{{
    {ParamKind::Text, "NAME"},
    {ParamKind::Text, "VALUE"},
}};

void startSetParam(Session& session, const Args& args) {
    const int index = FindParameter(args[0].text);
    if (index < 0) {
        session.refuse("set-param: no parameter '" + args[0].text + "' (see --help)");
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const auto value = ParseParameterValue(i, args[1].text);
    if (!value) {
        session.refuse("set-param: " + args[0].text + " cannot be '" + args[1].text +
                       "' (see --help)");
        return;
    }
    WriteParameter(session.form(), i, *value);
}

constexpr std::array<Param, 3> SetLoopParams{{
    {ParamKind::Number, "LOOP", {}, 1, config::LoopCount},
    {ParamKind::Text, "ATTRIBUTE"},
    {ParamKind::Text, "VALUE"},
}};

void startSetLoop(Session& session, const Args& args) {
    const int column = FindLoopAttribute(args[1].text);
    if (column < 0) {
        session.refuse("set-loop: no attribute '" + args[1].text + "' (see --help)");
        return;
    }
    const int position = ParseLoopValue(column, args[2].text);
    if (position < 0) {
        session.refuse("set-loop: " + args[1].text + " cannot be '" + args[2].text +
                       "' (see --help)");
        return;
    }
    WriteLoopAttribute(session.form(), args[0].value, column, position);
}

constexpr std::array<std::string_view, 2> OnOff{"on", "off"};
constexpr std::array<Param, 3> SetMatrixParams{{
    {ParamKind::Number, "ASPT", {}, 1, MatrixOutputs},
    {ParamKind::Number, "LOOP", {}, 1, MatrixColumns},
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
    form.aspt.CB_X(args[1].value, args[0].value).setChecked(args[2].value == 0);
    form.aspt.TeButton1.click();
}

void reportMatrixWrite(Session& session, const Args&, Report& out) {
    ReportResult(session, out);
    reportMatrix(session, out);
}

// --- model ---

constexpr std::array<std::string_view, 2> Models{"16", "8"};
constexpr std::array<Param, 1> ModelParams{{{ParamKind::Choice, "MODEL", Models, 0, 0, true}}};

void startModel(Session& session, const Args& args) {
    auto& page = session.form().calibration;
    if (args[0].text.empty()) {
        page.TeButton3.click();
        return;
    }
    const bool sixteen = args[0].value == 0;
    ui::RadioButton& button = sixteen ? page.RB_D0 : page.RB_D1;
    if (button.checked()) {
        page.ModelClick(button,
                        sixteen ? link::reg::ModelSixteenLoops : link::reg::ModelEightLoops);
    } else {
        button.setChecked(true);
    }
}

std::optional<int> shownModel(Session& session) {
    const auto& page = session.form().calibration;
    if (page.RB_D0.checked()) {
        return 16;
    }
    if (page.RB_D1.checked()) {
        return 8;
    }
    return std::nullopt;
}

void reportModel(Session& session, const Args& args, Report& out) {
    if (!args[0].text.empty()) {
        ReportResult(session, out);
        return;
    }
    const auto& page = session.form().calibration;
    const auto model = shownModel(session);
    const std::string text =
        !model ? "-" : (*model == 16 ? page.TeLabel73.caption() : page.TeLabel74.caption());
    out.lines.push_back(text);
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

void reportFactoryReset(Session& session, const Args&, Report& out) {
    ReportResult(session, out);
    const auto& form = session.form();
    out.lines.push_back(form.connection.TeLabel5.caption());
    out.lines.push_back(form.frame.StatusBar1.panelText(2));
    out.json.insert("address", Utf8(form.connection.TeLabel5.caption()));
    out.json.insert("device", Utf8(form.frame.StatusBar1.panelText(2)));
}

// --- backup, restore ---

// Reads every setting as the pages do: parameters, loop attributes, the matrix; false when
// any read failed, since a backup or a comparison needs them all.
bool readSettings(Session& session) {
    app::TForm1& form = session.form();
    form.parameters.BUTT_A2.click();
    if (!session.settle()) {
        return false;
    }
    form.loops.BUTT_C1.click();
    if (!session.settle()) {
        return false;
    }
    form.aspt.TeButton2.click();
    return session.settle();
}

constexpr std::array<Param, 2> BackupParams{{
    {ParamKind::Text, "FILE"},
    {ParamKind::Flag, "--force"},
}};

// Far more than a backup holds (some 5 KB): a larger file is no backup, and is not read.
constexpr std::size_t MaxBackupBytes = 1024 * 1024;

void startBackup(Session& session, const Args& args) {
    const std::string& path = args[0].text;
    if (!MayWrite(session, "backup", path, args[1].value == 1) || !readSettings(session)) {
        return;
    }
    session.form().calibration.TeButton3.click();
    if (!session.settle()) {
        return;
    }
    Backup backup;
    backup.settings = ShownSettings(session.form());
    backup.model = shownModel(session);
    backup.address = session.form().link.state.DeviceAddress;
    backup.time = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString();
    const QByteArray json = BackupJson(backup);
    std::string error;
    if (!session.files().replaceFile(
            session.path(path),
            std::string_view(json.constData(), static_cast<std::size_t>(json.size())), error)) {
        session.refuse("backup: " + path + " cannot be written: " + error);
    }
}

void reportBackup(Session& session, const Args& args, Report& out) {
    const auto model = shownModel(session);
    out.lines.push_back(args[0].text);
    out.json.insert("file", Utf8(args[0].text));
    out.json.insert("model", model ? QJsonValue(*model) : QJsonValue());
    out.json.insert("address", session.form().link.state.DeviceAddress);
}

constexpr std::array<Param, 2> RestoreParams{{
    {ParamKind::Text, "FILE"},
    {ParamKind::Flag, "--dry-run"},
}};

std::string differenceLine(const Difference& d) {
    return d.name + ": " + d.from + " -> " + d.to;
}

// The differences of the last restore, for its report.
std::vector<Difference> restoreDifferences;

void startRestore(Session& session, const Args& args) {
    const ui::FileContents file = session.files().readFile(args[0].text, MaxBackupBytes);
    if (!file.bytes) {
        session.refuse("restore: " + args[0].text + " cannot be read: " + file.error);
        return;
    }
    auto parsed = ParseBackup(QByteArray(reinterpret_cast<const char*>(file.bytes->data()),
                                         static_cast<qsizetype>(file.bytes->size())));
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        session.refuse("restore: " + args[0].text + " is refused: " + *error);
        return;
    }
    const Backup& backup = std::get<Backup>(parsed);
    if (!readSettings(session)) {
        return;
    }
    app::TForm1& form = session.form();
    restoreDifferences = Differences(form, ShownSettings(form), backup.settings);
    if (args[1].value == 1) {
        return;
    }
    bool matrixDiffers = false;
    for (const Difference& d : restoreDifferences) {
        if (session.stopRequested()) {
            return; // Ctrl+C: the writes made so far stand, and are listed
        }
        if (d.kind == Difference::Kind::Matrix) {
            matrixDiffers = true;
            continue;
        }
        if (d.kind == Difference::Kind::Parameter) {
            const auto i = static_cast<std::size_t>(d.index);
            WriteParameter(form, i, *backup.settings.parameters[i]);
        } else {
            WriteLoopAttribute(form, d.index, d.column,
                               backup.settings.loops[static_cast<std::size_t>(d.index - 1)]
                                                    [static_cast<std::size_t>(d.column)]);
        }
        const bool ok = session.settle();
        const std::string result = session.lastResult();
        session.note(
            differenceLine(d) + result,
            QJsonObject{{"name", Utf8(d.name)}, {"value", Utf8(d.to)}, {"result", Utf8(result)}});
        if (!ok) {
            return; // the panel no longer takes writes: the rest would fail the same way
        }
    }
    if (matrixDiffers && !session.stopRequested()) {
        // The page writes the matrix as a whole: one register per column, ГРУППА last.
        ShowMatrix(form, backup.settings.matrix);
        const std::size_t before = session.results().size();
        form.aspt.TeButton1.click();
        session.settle();
        const auto results = session.results().subspan(before);
        const std::string group = Trimmed(form.aspt.MatrixGroup.caption());
        for (std::size_t k = 0; k < results.size(); ++k) {
            const std::string name =
                group + " " + MatrixColumnCaption(form, static_cast<int>(k) + 1);
            session.note(name + results[k],
                         QJsonObject{{"name", Utf8(name)}, {"result", Utf8(results[k])}});
        }
    }
}

void reportRestore(Session&, const Args& args, Report& out) {
    if (args[1].value != 1) {
        out.json.insert("changed", static_cast<int>(restoreDifferences.size()));
        return;
    }
    QJsonArray differences;
    for (const Difference& d : restoreDifferences) {
        out.lines.push_back(differenceLine(d));
        differences.append(
            QJsonObject{{"name", Utf8(d.name)}, {"panel", Utf8(d.from)}, {"backup", Utf8(d.to)}});
    }
    out.json.insert("differences", differences);
}

constexpr std::array<Verb, 11> Verbs{{
    {"params", "read and print the device parameters", {}, startParams, printParams},
    {"loops", "read and print the 8 attributes of the 16 loops", {}, startLoops, printLoops},
    {"matrix", "read and print the АСПТ matrix", {}, startMatrix, printMatrix},
    {"model", "read the panel's model, or set it to 16 or 8 loops", ModelParams, startModel,
     reportModel},
    {"set-param", "write one device parameter (NAME and VALUE below)", SetParamParams,
     startSetParam, reportResultOnly},
    {"set-loop", "write one attribute of loop LOOP (ATTRIBUTE and VALUE below)", SetLoopParams,
     startSetLoop, reportResultOnly},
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
    {"backup",
     "read every parameter, loop attribute and the matrix into the JSON file FILE; --force "
     "overwrites an existing FILE",
     BackupParams, startBackup, reportBackup, -1, nullptr, false, 0},
    {"restore",
     "write the settings of the backup FILE that differ on the panel; --dry-run only prints "
     "them",
     RestoreParams, startRestore, reportRestore},
}};

} // namespace

std::span<const Verb> ConfigVerbs() {
    return Verbs;
}

} // namespace tarem::cli
