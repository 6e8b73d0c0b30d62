#pragma once

#include <string>
#include <string_view>

namespace tarem::cli {

class Session;

// Whether a verb may write its file at `path`: nothing is there yet, or a regular file and
// the verb was given --force. A device, a FIFO or a folder is never written over. When not,
// the session is refused with the reason, before anything is sent.
bool MayWrite(Session& session, std::string_view verb, const std::string& path, bool force);

} // namespace tarem::cli
