#pragma once

#include "cli/options.h"

namespace tarem::cli {

// Runs a parsed command line as the program tarem-cli: asks before a verb that changes the
// panel for good, starts the window model on the real port and the Qt event loop, lets
// Ctrl+C and SIGTERM stop the verb, and returns the exit status.
int RunProgram(const Invocation& call);

} // namespace tarem::cli
