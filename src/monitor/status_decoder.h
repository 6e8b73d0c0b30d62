#pragma once

#include "link/traffic_log.h"
#include "ui/control.h"
#include "ui/grid.h"
#include "ui/services.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tarem::monitor {

// Texts of the status view, exactly as the technician reads them.
namespace text {
inline constexpr std::string_view Unknown = "  -?";
inline constexpr std::string_view On = "  вкл.";
inline constexpr std::string_view Off = "  откл.";
inline constexpr std::string_view WrongLength = "   : НЕВЕРНАЯ ДЛИНА ОТВЕТА.";
inline constexpr std::string_view WrongModel = "   : НЕВЕРНЫЙ ID УСТРОЙСТВА.";
inline constexpr std::string_view InitialClockLine = "ВРЕМЯ -> 00:00:00   dT = 0 сек.";
} // namespace text

// Request kind of the status read, also the decoder's result for an accepted answer.
inline constexpr std::uint8_t StatusKind = 3;
// Data bytes of the 32-register status block.
inline constexpr std::uint8_t StatusByteCount = 64;

// The state of one alarm loop.
std::string_view LoopStateText(std::uint8_t code);

// The supervised inputs; a fault code reads differently on the housing sensor.
enum class Supervised { ExternalLoop, HousingSensor, Mains, Battery };
std::string_view SupervisionText(std::uint8_t code, Supervised input);

// "  вкл." for a set bit, "  откл." for a clear one.
constexpr std::string_view BitText(unsigned bits, unsigned bit) {
    return ((bits >> bit) & 1U) != 0 ? text::On : text::Off;
}

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// PC seconds of the day minus panel seconds of the day; no correction across midnight,
// so positive means the panel clock is behind.
std::int32_t ClockDifference(TimeOfDay panel, TimeOfDay pc);
// "ВРЕМЯ -> " hh:mm:ss in fields of 2, "   dT = " dT in a field of 6, " сек.".
std::string ClockLine(TimeOfDay panel, std::int32_t dT);

// What one accepted status answer shows.
struct StatusTexts {
    std::array<std::string_view, 16> loopState; // loops 1..16
    std::array<std::string_view, 16> aspt;      // loops 1..16
    std::array<std::string_view, 9> outputs;    // rows 0..8 of the outputs grid
    std::string clockLine;
    TimeOfDay panelClock;
    std::int32_t clockDifference = 0; // dT of the clock line
};

// The texts of a validated status answer (the whole frame, CRC included), or the line
// that refuses it.
std::variant<StatusTexts, std::string_view> InterpretStatus(std::span<const std::uint8_t> frame,
                                                            TimeOfDay pc);

// Where a status answer is shown.
struct StatusView {
    ui::Grid& loops1to8;
    ui::Grid& loops9to16;
    ui::Grid& outputs;
    ui::Label& clock;
};

// The panel's clock and its difference to the PC clock, as the clock line shows them.
struct ShownClock {
    TimeOfDay panel;
    std::int32_t difference = 0;
};

// Shows an accepted answer and returns StatusKind; a refused answer changes nothing but
// the log and returns 255, which suppresses the closing "ОК." line. The clock line's values
// go to `clock` too when one is given.
std::uint8_t DecodeStatus(std::span<const std::uint8_t> frame, TimeOfDay pc, link::TrafficLog& log,
                          const StatusView& view, ShownClock* clock = nullptr);

} // namespace tarem::monitor
