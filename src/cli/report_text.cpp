#include "cli/report_text.h"

#include "cli/outcome.h"
#include "cli/session.h"

namespace tarem::cli {

void ReportResult(Session& session, Report& out) {
    const std::string result = ResultLine(session.form().link.log.memo().lines());
    out.lines.push_back(result);
    out.json.insert("result", Utf8(result));
}

} // namespace tarem::cli
