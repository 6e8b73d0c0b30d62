// The verbs of the backup document: backup reads every setting into a file, restore writes
// to the panel the settings of a file that differ from the panel's.

#include "app/settings.h"
#include "cli/backup.h"
#include "cli/report_text.h"
#include "cli/session.h"
#include "cli/target_file.h"
#include "cli/verbs.h"

#include <QJsonArray>

#include <algorithm>
#include <cstdio>

namespace tarem::cli {

namespace {

// Reads every setting as the pages do: parameters, loop attributes, the matrix, and for a
// backup the model too; false when any read failed, since a backup or a comparison needs
// them all.
bool readSettings(Session& session, bool withModel) {
    app::TForm1& form = session.form();
    const std::array<ui::Button*, 4> reads{&form.parameters.BUTT_A2, &form.loops.BUTT_C1,
                                           &form.aspt.TeButton2, &form.calibration.TeButton3};
    const int count = withModel ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        session.progress(i, count, "read");
        reads[static_cast<std::size_t>(i)]->click();
        if (!session.settle()) {
            return false;
        }
    }
    session.progress(count, count, "read");
    return true;
}

constexpr std::array<Param, 2> BackupParams{{
    {ParamKind::Text, "FILE"},
    {ParamKind::Flag, "--force"},
}};

// Far more than a backup holds (some 5 KB): a larger file is no backup, and is not read.
constexpr std::size_t MaxBackupBytes = 1024 * 1024;

void startBackup(Session& session, const Args& args) {
    const std::string& path = args[0].text;
    if (!MayWrite(session, "backup", path, args[1].value == 1) || !readSettings(session, true)) {
        return;
    }
    app::TForm1& form = session.form();
    Backup backup;
    backup.settings = app::ShownSettings(form);
    backup.model = app::ShownModel(form);
    backup.address = form.link.state.DeviceAddress;
    const ui::LocalDateTime now = session.clock().now();
    char time[24];
    std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    backup.time = time;
    const QByteArray json = BackupJson(backup);
    std::string error;
    if (!session.files().replaceFile(
            session.path(path),
            std::string_view(json.constData(), static_cast<std::size_t>(json.size())), error)) {
        session.refuse("backup: " + path + " cannot be written: " + error);
    }
}

void reportBackup(Session& session, const Args& args, Report& out) {
    const auto model = app::ShownModel(session.form());
    out.lines.push_back(args[0].text);
    out.json.insert("file", Utf8(args[0].text));
    out.json.insert("model", model ? QJsonValue(*model) : QJsonValue());
    out.json.insert("address", session.form().link.state.DeviceAddress);
}

constexpr std::array<Param, 2> RestoreParams{{
    {ParamKind::Text, "FILE"},
    {ParamKind::Flag, "--dry-run"},
}};

std::string differenceLine(const app::Difference& d) {
    return d.name + ": " + d.from + " -> " + d.to;
}

// What a dry run prints: the differences, each as a line and in the JSON document.
void listDifferences(Session& session, const std::vector<app::Difference>& differences) {
    Report& found = session.found();
    QJsonArray items;
    for (const app::Difference& d : differences) {
        found.lines.push_back(differenceLine(d));
        items.append(
            QJsonObject{{"name", Utf8(d.name)}, {"panel", Utf8(d.from)}, {"backup", Utf8(d.to)}});
    }
    found.json.insert("differences", items);
}

// Makes each difference the user's choice on its control, one write at a time; the
// matrix, which the page writes as a whole, comes last.
void writeDifferences(Session& session, const std::vector<app::Difference>& differences,
                      const app::Settings& wanted) {
    app::TForm1& form = session.form();
    bool matrixDiffers = false;
    // Each parameter and loop attribute is a write of its own; the matrix counts as one.
    const auto single = std::count_if(differences.begin(), differences.end(), [](const auto& d) {
        return d.kind != app::Difference::Kind::Matrix;
    });
    const int total = static_cast<int>(single) + (single < std::ssize(differences) ? 1 : 0);
    int written = 0;
    for (const app::Difference& d : differences) {
        session.progress(written, total, "written");
        if (session.stopRequested()) {
            return; // Ctrl+C: the writes made so far stand, and are listed
        }
        if (d.kind == app::Difference::Kind::Matrix) {
            matrixDiffers = true;
            continue;
        }
        // The controls show the panel's values, read just before: each difference is a
        // change of its control, and so a write; a parameter whose word only shows as the
        // wanted option is written all the same.
        if (d.kind == app::Difference::Kind::Parameter) {
            const auto i = static_cast<std::size_t>(d.index);
            app::WriteParameter(form, i, *wanted.parameters[i]);
        } else {
            app::ChooseLoopAttribute(form, d.index, d.column,
                                     wanted.loops[static_cast<std::size_t>(d.index - 1)]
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
        ++written;
    }
    if (matrixDiffers && !session.stopRequested()) {
        // The page writes the matrix as a whole: one register per column, ГРУППА last.
        session.progress(written, total, "written");
        app::ChooseMatrix(form, wanted.matrix);
        const std::size_t before = session.results().size();
        form.aspt.TeButton1.click();
        session.settle();
        const auto results = session.results().subspan(before);
        const std::string group = Trimmed(form.aspt.MatrixGroup.caption());
        for (std::size_t k = 0; k < results.size(); ++k) {
            const std::string name =
                group + " " + app::MatrixColumnCaption(form, static_cast<int>(k) + 1);
            session.note(name + results[k],
                         QJsonObject{{"name", Utf8(name)}, {"result", Utf8(results[k])}});
        }
    }
}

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
    if (!readSettings(session, false)) {
        return;
    }
    app::TForm1& form = session.form();
    const auto differences = app::Differences(form, app::PanelSettings(form), backup.settings);
    if (args[1].value == 1) {
        listDifferences(session, differences);
        return;
    }
    session.found().json.insert("changed", static_cast<int>(differences.size()));
    writeDifferences(session, differences, backup.settings);
}

constexpr std::array<Verb, 2> Verbs{{
    {"backup",
     "read every parameter, loop attribute and the matrix into the JSON file FILE (- for "
     "standard output); --force overwrites an existing FILE",
     BackupParams, startBackup, reportBackup, -1, nullptr, false, 0},
    {"restore",
     "write the settings of the backup FILE that differ on the panel; --dry-run only prints "
     "them",
     RestoreParams, startRestore,
     [](Session& session, const Args&, Report& out) { ReportFound(session, out); }},
}};

} // namespace

std::span<const Verb> BackupVerbs() {
    return Verbs;
}

} // namespace tarem::cli
