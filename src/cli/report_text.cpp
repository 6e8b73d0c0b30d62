/*
 * Helpers a verb uses to build its report from what Session recorded.
 */
#include "cli/report_text.h"

#include "cli/session.h"

namespace tarem::cli {

void ReportResult(Session& session, Report& out) {
    const std::string result = session.lastResult();
    out.lines.push_back(result);
    // The same line goes to the text lines and to the JSON key "result".
    out.json.insert("result", Utf8(result));
}

void ReportFound(Session& session, Report& out) {
    const Report& found = session.found();
    out.lines.insert(out.lines.end(), found.lines.begin(), found.lines.end());
    for (auto it = found.json.begin(); it != found.json.end(); ++it) {
        // A key already in out is overwritten by the found one.
        out.json.insert(it.key(), it.value());
    }
}

void NoteChoice(Session& session, const std::string& name, const std::string& from,
                const std::string& to, bool already) {
    Report& found = session.found();
    found.json.insert("from", Utf8(from));
    found.json.insert("to", Utf8(to));
    found.json.insert("written", !already);
    if (already) {
        found.lines.push_back(name + ": " + to + " already; nothing written");
        // Nothing was sent, so there is no result line: "result" is null in the JSON.
        found.json.insert("result", QJsonValue());
    }
}

bool ChoiceWritten(Session& session) {
    // False unless NoteChoice recorded "written" as true.
    return session.found().json["written"].toBool();
}

} // namespace tarem::cli
