#pragma once

#include "cli/text.h"
#include "cli/verb.h"

namespace tarem::cli {

class Session;

// A verb's own success line: the traffic log's result line of its last exchange.
void ReportResult(Session& session, Report& out);
// What the verb found while it ran (Session::found()), added to its report.
void ReportFound(Session& session, Report& out);

} // namespace tarem::cli
