#pragma once

#include "app/tform1.h"
#include "sim/simulated_line.h"
#include "support/fixed_port_lister.h"
#include "support/memory_files.h"
#include "support/scripted_dialogs.h"
#include "ui/virtual_event_loop.h"

namespace tarem::test {

// The whole window model on a simulated line, in virtual time, before FormCreate.
struct Window {
    ui::VirtualEventLoop loop;
    sim::PanelSimulator panel;
    sim::SimulatedLine line{loop, panel};
    ui::FixedClock clock{ui::LocalDateTime{2025, 6, 1, 12, 0, 0, 0}};
    ScriptedDialogs dialogs;
    MemoryFiles files;
    FixedPortLister lister;
    app::TForm1 form{loop, line, app::Services{clock, dialogs, files, lister}};
};

} // namespace tarem::test
