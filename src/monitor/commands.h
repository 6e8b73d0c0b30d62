#pragma once

#include "link/register_map.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace tarem::monitor {

// A control command: one function-6 write, to the panel or broadcast to every panel.
struct Command {
    std::string_view button;
    std::uint16_t reg;
    std::uint16_t value;
    bool broadcast;
};

inline constexpr std::array<Command, 4> Commands{{
    {"BUTT_A7", link::reg::Reset, link::reg::ResetCode, false},
    {"BUTT_A8", link::reg::Reset, link::reg::FaultResetCode, false},
    {"BUTT_A6", link::reg::SoundOff, link::reg::SoundOffCode, false},
    {"BUTT_A9", link::reg::ModelCode, link::reg::SoundOffCode, true},
}};

// The loop buttons stand in rows A to D of four; the number in the name is the column.
struct LoopButton {
    std::string_view name;
    int loop;
};

inline constexpr std::array<LoopButton, 16> LoopButtons{{
    {"BUTT_X1A", 1},
    {"BUTT_X2A", 2},
    {"BUTT_X3A", 3},
    {"BUTT_X4A", 4},
    {"BUTT_X1B", 5},
    {"BUTT_X2B", 6},
    {"BUTT_X3B", 7},
    {"BUTT_X4B", 8},
    {"BUTT_X1C", 9},
    {"BUTT_X2C", 10},
    {"BUTT_X3C", 11},
    {"BUTT_X4C", 12},
    {"BUTT_X1D", 13},
    {"BUTT_X2D", 14},
    {"BUTT_X3D", 15},
    {"BUTT_X4D", 16},
}};

// What a loop button sends, chosen by the checked mode box (tested in this order).
struct LoopMode {
    std::string_view box;
    std::uint16_t reg;
    std::uint16_t base; // the value for loop 1; loop n sends base + n - 1
};

inline constexpr std::array<LoopMode, 3> LoopModes{{
    {"CB_Y0", link::reg::Reset, link::reg::LoopResetOrDisarmBase},      // reset
    {"CB_Y1", link::reg::LoopArming, link::reg::LoopResetOrDisarmBase}, // disarm
    {"CB_Y2", link::reg::LoopArming, link::reg::LoopArmBase},           // arm
}};

constexpr std::uint16_t LoopCommandValue(const LoopMode& mode, int loop) {
    return static_cast<std::uint16_t>(mode.base + loop - 1);
}

} // namespace tarem::monitor
