#include "cli/report_text.h"

#include "cli/session.h"

namespace tarem::cli {

void ReportResult(Session& session, Report& out) {
    const std::string result = session.lastResult();
    out.lines.push_back(result);
    out.json.insert("result", Utf8(result));
}

} // namespace tarem::cli
