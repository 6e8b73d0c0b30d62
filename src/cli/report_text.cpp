#include "cli/report_text.h"

#include "cli/session.h"

namespace tarem::cli {

void ReportResult(Session& session, Report& out) {
    const std::string result = session.lastResult();
    out.lines.push_back(result);
    out.json.insert("result", Utf8(result));
}

void ReportFound(Session& session, Report& out) {
    const Report& found = session.found();
    out.lines.insert(out.lines.end(), found.lines.begin(), found.lines.end());
    for (auto it = found.json.begin(); it != found.json.end(); ++it) {
        out.json.insert(it.key(), it.value());
    }
}

} // namespace tarem::cli
