#pragma once

#include "link/connection_settings.h"
#include "link/port_discovery.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "support/simulated_panel.h"

namespace tarem::test {

// The link on the simulated panel with the connection settings that operations restore
// the status bar and the address field through, and the dialogs and files they use.
struct SimulatedConnection : SimulatedPanel {
    ScriptedDialogs dialogs;
    MemoryFiles files;
    FixedPortLister lister;
    link::PortDiscovery ports{frame, link, lister, files};
    link::ConnectionSettings connection{frame, link, dialogs, ports};

    // Runs until no operation runs and no answer is awaited.
    bool runToIdle(std::int64_t limitMs) {
        return loop.advanceUntil([this] { return link.Idle(); }, limitMs);
    }
};

} // namespace tarem::test
