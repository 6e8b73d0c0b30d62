#pragma once

#include "link/link.h"
#include "sim/panel_simulator.h"
#include "sim/simulated_line.h"
#include "ui/virtual_event_loop.h"
#include "ui/window_frame.h"

namespace tarem::test {

// A window frame and the link on the simulated panel, in virtual time.
struct SimulatedPanel {
    ui::VirtualEventLoop loop;
    sim::PanelSimulator panel;
    sim::SimulatedLine line{loop, panel};
    ui::WindowFrame frame;
    link::Link link{loop, line, frame.TeMemo1};

    // Runs the exchange in progress to its end; false when it does not end in time.
    bool finishExchange(int limitMs = 10000) {
        return loop.advanceUntil([this] { return !link.Timer_Rx.running(); }, limitMs);
    }
};

} // namespace tarem::test
