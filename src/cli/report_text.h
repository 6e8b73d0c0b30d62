#pragma once

#include "cli/verb.h"

#include <QString>

#include <string>
#include <string_view>

namespace tarem::cli {

class Session;

// UTF-8 text for the JSON document.
QString Utf8(std::string_view s);

// A cell or caption as the window shows it, without the blanks that lay it out.
std::string Trimmed(std::string_view s);

// A verb's own success line: the traffic log's result line of its last exchange.
void ReportResult(Session& session, Report& out);

} // namespace tarem::cli
