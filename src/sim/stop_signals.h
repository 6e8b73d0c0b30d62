#pragma once

namespace tarem::sim {

// Routes SIGINT, SIGTERM and SIGHUP into a pipe, so an event loop can stop cleanly;
// returns the pipe's read end, or -1 on failure. SIGPIPE is ignored.
int installStopSignals();

} // namespace tarem::sim
