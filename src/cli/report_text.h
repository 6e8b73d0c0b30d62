#pragma once

#include "cli/text.h"
#include "cli/verb.h"

namespace tarem::cli {

class Session;

// A verb's own success line: the traffic log's result line of its last exchange.
void ReportResult(Session& session, Report& out);
// What the verb found while it ran (Session::found()), added to its report.
void ReportFound(Session& session, Report& out);
// What the panel had and what the verb chooses, for its report. A value the panel has
// already is a choice the control shows already: it sends nothing, and the verb says so.
void NoteChoice(Session& session, const std::string& name, const std::string& from,
                const std::string& to, bool already);
// A choice was written: not when the panel had the value already.
bool ChoiceWritten(Session& session);

} // namespace tarem::cli
