// The tool's register map and baud table against the simulated panel's, which is written
// out on its own: a number the two disagree on is named here, besides failing the
// scenarios that use it.
#include "link/link_state.h"
#include "link/register_map.h"
#include "sim/panel_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace tool = tarem::link::reg;
namespace panel = tarem::sim::panel::reg;

// Two checks run: each named constant is compared as a pair, then the two baud tables are compared
// element by element. EXPECT_EQ records a failure without stopping, so every mismatch in one run
// is reported.
TEST(RegisterMaps, TheToolAndThePanelAgreeOnEveryNumberBothUse) {
    // Each entry carries the constant's name so that a failure report says which number differs.
    // Both values are held as unsigned, so constants declared with different integer types in the
    // two maps are compared by value.
    struct Number {
        const char* name;
        unsigned tool;
        unsigned panel;
    };
    // Only the constants written out in this list are checked. A constant that is added to either
    // map is not compared until an entry naming it is added here, with the same identifier on both
    // sides.
    const std::vector<Number> numbers{
        {"ModelCode", tool::ModelCode, panel::ModelCode},
        {"PanelAddress", tool::PanelAddress, panel::PanelAddress},
        {"PanelBaud", tool::PanelBaud, panel::PanelBaud},
        {"LoopStates1to8", tool::LoopStates1to8, panel::LoopStates1to8},
        {"AsptFlags", tool::AsptFlags, panel::AsptFlags},
        {"Relays", tool::Relays, panel::Relays},
        {"HousingSensor", tool::HousingSensor, panel::HousingSensor},
        {"Battery", tool::Battery, panel::Battery},
        {"ArchiveCount", tool::ArchiveCount, panel::ArchiveCount},
        {"ClockHours", tool::ClockHours, panel::ClockHours},
        {"ClockRegisterCount", tool::ClockRegisterCount, panel::ClockRegisterCount},
        {"SoundOff", tool::SoundOff, panel::SoundOff},
        {"Reset", tool::Reset, panel::Reset},
        {"LoopArming", tool::LoopArming, panel::LoopArming},
        {"ArchiveClear", tool::ArchiveClear, panel::ArchiveClear},
        {"Unlock", tool::Unlock, panel::Unlock},
        {"FactoryReset", tool::FactoryReset, panel::FactoryReset},
        {"LoopAttributes", tool::LoopAttributes, panel::LoopAttributes},
        {"ParameterBlock", tool::ParameterBlock, panel::ParameterBlock},
        {"AsptLoopMasks", tool::AsptLoopMasks, panel::AsptLoopMasks},
        {"ArchiveRing", tool::ArchiveRing, panel::ArchiveRing},
        {"ArchiveRingSize", tool::ArchiveRingSize, panel::ArchiveRingSize},
        {"ArchiveNewest", tool::ArchiveNewest, panel::ArchiveNewest},
        {"ArchiveOldest", tool::ArchiveOldest, panel::ArchiveOldest},
        {"SoundOffCode", tool::SoundOffCode, panel::SoundOffCode},
        {"ResetCode", tool::ResetCode, panel::ResetCode},
        {"FaultResetCode", tool::FaultResetCode, panel::FaultResetCode},
        {"LoopResetOrDisarmBase", tool::LoopResetOrDisarmBase, panel::LoopResetOrDisarmBase},
        {"LoopArmBase", tool::LoopArmBase, panel::LoopArmBase},
        {"UnlockCode", tool::UnlockCode, panel::UnlockCode},
        {"ClearCode", tool::ClearCode, panel::ClearCode},
        {"ModelSixteenLoops", tool::ModelSixteenLoops, panel::ModelSixteenLoops},
        {"ModelEightLoops", tool::ModelEightLoops, panel::ModelEightLoops},
        {"FactoryAddress", tool::FactoryAddress, panel::FactoryAddress},
        {"BroadcastAddress", tool::BroadcastAddress, panel::BroadcastAddress},
    };
    // The loop checks every entry, even after a mismatch, so a single run lists all of the names
    // the tool and panel disagree on.
    for (const Number& n : numbers) {
        // The streamed name appears only in the failure message. For example, if the tool's and
        // the panel's values for PanelBaud differ, the report shows "PanelBaud" next to both
        // values.
        EXPECT_EQ(n.tool, n.panel) << n.name;
    }
    // Register 2 holds index 1..8; the tool counts the same rates from 0.
    EXPECT_EQ(
        std::vector<std::uint32_t>(tarem::link::BaudRates.begin(), tarem::link::BaudRates.end()),
        std::vector<std::uint32_t>(tarem::sim::panel::BaudRates.begin(),
                                   tarem::sim::panel::BaudRates.end()));
}

} // namespace
