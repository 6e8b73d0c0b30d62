#pragma once

#include "sim/calendar.h"
#include "sim/panel_simulator.h"

namespace tarem::sim {

// Adds count plausible events to the panel's archive, one a minute from start: loops,
// ASPT outputs and the panel itself changing between normal, attention, fire, faults and
// the guard states.
void fillSampleArchive(PanelSimulator& panel, int count, const DateTime& start);

} // namespace tarem::sim
