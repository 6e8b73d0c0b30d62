/*
 * Validates a status answer frame and turns its registers into the status view's texts: the state
 * and ASPT flag of each of 16 loops, the relay bits and supervised inputs of the outputs grid, and
 * a clock line with its difference to the PC clock. InterpretStatus does all checking and decoding
 * without touching the view, returning either the texts or the line that refuses the frame.
 * DecodeStatus then writes a refusal to the log, or fills the grids and the clock label. Code
 * tables map register bytes to text, with a fallback for codes they do not list.
 */
#include "monitor/status_decoder.h"

#include "link/link_state.h"
#include "link/register_map.h"

#include <algorithm>

namespace tarem::monitor {

namespace {

struct CodeText {
    std::uint8_t code;
    std::string_view text;
};

// Loop state codes; every code not listed reads "  - ?!".
constexpr std::array<CodeText, 18> LoopStates{{
    {0, "  - ?"},
    {1, "  КЗ"},
    {2, "  обрыв"},
    {3, "  норма"},
    {4, "  внимание"},
    {5, "  тревога"},
    {6, "  перезапрос"},
    {7, "  -- откл. --"},
    {8, "  нарушение"},
    {9, "  сброс"},
    {11, "  сброс"},
    {129, "  снято с охраны"},
    {130, "  задержка взятия"},
    {131, "  постановка в деж.р."},
    {132, "  дежурный режим"},
    {133, "  задержка тревоги"},
    {134, "  охранная тревога"},
    {135, "  не взятие"},
}};
// Differs from code 0's text only by the trailing "!", so an unlisted code can be told from code
// 0.
constexpr std::string_view UnknownLoopState = "  - ?!";

struct SupervisionRow {
    std::uint8_t code;
    std::string_view housing;
    std::string_view other;
};

// Supervision codes; every code not listed reads "  -?".
constexpr std::array<SupervisionRow, 2> SupervisionStates{{
    {3, "  норма", "  норма"},
    {8, "  вскрытие", "  неиспр."},
}};

// Rows 5 to 8 of the outputs grid: note that the external loop (register 22) comes
// before the housing sensor (register 21).
struct SupervisedRow {
    int row;
    std::uint16_t reg;
    Supervised input;
};
// Rows 0 to 4 of the outputs grid hold the relays; these four fill rows 5 to 8.
constexpr std::array<SupervisedRow, 4> SupervisedRows{{
    {5, link::reg::ExternalInput, Supervised::ExternalLoop},
    {6, link::reg::HousingSensor, Supervised::HousingSensor},
    {7, link::reg::MainsSupply, Supervised::Mains},
    {8, link::reg::Battery, Supervised::Battery},
}};

constexpr int RelayCount = 5;
constexpr int LoopsPerGrid = 8;
// Returned for a refused answer in place of StatusKind.
constexpr std::uint8_t Refused = link::kind::Discard;

// Frame offsets of a register's high and low byte: address, function and byte count
// come first.
std::uint8_t highByte(std::span<const std::uint8_t> frame, std::uint16_t reg) {
    // Register 0's high byte sits at frame[3] and its low byte at frame[4]; register 5's sit at 13
    // and 14.
    return frame[3U + 2U * reg];
}
std::uint8_t lowByte(std::span<const std::uint8_t> frame, std::uint16_t reg) {
    return frame[4U + 2U * reg];
}

// Right-aligned in a field of `width`, filled with blanks; a longer number is kept whole.
std::string padded(long value, std::size_t width) {
    // padded(7, 2) gives " 7" and padded(-12, 6) gives "   -12"; the clock fields are padded with
    // blanks, not zeros, so 9:05 shows as " 9: 5".
    std::string s = std::to_string(value);
    if (s.size() < width) {
        s.insert(0, width - s.size(), ' ');
    }
    return s;
}

int secondsOfDay(TimeOfDay t) {
    // 01:02:03 gives 3600 + 120 + 3 = 3723.
    return t.hour * 3600 + t.minute * 60 + t.second;
}

} // namespace

std::string_view LoopStateText(std::uint8_t code) {
    const auto* it = std::find_if(LoopStates.begin(), LoopStates.end(),
                                  [code](const CodeText& e) { return e.code == code; });
    // Codes 10, 12 to 128 and 136 upward are not in the table and read as the unknown text.
    return it != LoopStates.end() ? it->text : UnknownLoopState;
}

std::string_view SupervisionText(std::uint8_t code, Supervised input) {
    const auto* it = std::find_if(SupervisionStates.begin(), SupervisionStates.end(),
                                  [code](const SupervisionRow& e) { return e.code == code; });
    if (it == SupervisionStates.end()) {
        return text::Unknown;
    }
    // The same code reads from the housing column for the housing sensor and from the other column
    // for every other input.
    return input == Supervised::HousingSensor ? it->housing : it->other;
}

std::int32_t ClockDifference(TimeOfDay panel, TimeOfDay pc) {
    // Across midnight the value jumps: panel 23:59:50 and PC 00:00:05 give 5 - 86390 = -86385.
    return secondsOfDay(pc) - secondsOfDay(panel);
}

std::string ClockLine(TimeOfDay panel, std::int32_t dT) {
    return "ВРЕМЯ -> " + padded(panel.hour, 2) + ":" + padded(panel.minute, 2) + ":" +
           padded(panel.second, 2) + "   dT = " + padded(dT, 6) + " сек.";
}

std::variant<StatusTexts, std::string_view> InterpretStatus(std::span<const std::uint8_t> frame,
                                                            TimeOfDay pc) {
    // A frame too short for its byte count would make us read past the answer.
    constexpr std::size_t FullFrame = 3U + StatusByteCount + 2U;
    // FullFrame is 3 + 64 + 2 = 69 bytes; the byte count must be exactly 64, and a longer frame is
    // accepted with only its first 69 bytes read.
    if (frame.size() < FullFrame || frame[2] != StatusByteCount) {
        return text::WrongLength;
    }
    // The model code is the register's high byte followed by its low byte.
    const unsigned model = (static_cast<unsigned>(highByte(frame, link::reg::ModelCode)) << 8U) |
                           lowByte(frame, link::reg::ModelCode);
    if (model != link::reg::ModelSixteenLoops && model != link::reg::ModelEightLoops) {
        return text::WrongModel;
    }

    StatusTexts t;
    // Hours, minutes and seconds are the low bytes of three consecutive registers starting at
    // ClockHours.
    const TimeOfDay panel{lowByte(frame, link::reg::ClockHours),
                          lowByte(frame, link::reg::ClockHours + 1),
                          lowByte(frame, link::reg::ClockHours + 2)};
    t.panelClock = panel;
    t.clockDifference = ClockDifference(panel, pc);
    t.clockLine = ClockLine(panel, t.clockDifference);

    // Bit n of this 16-bit word gives the ASPT text of loop n + 1.
    const unsigned asptFlags =
        (static_cast<unsigned>(highByte(frame, link::reg::AsptFlags)) << 8U) |
        lowByte(frame, link::reg::AsptFlags);
    for (std::size_t loop = 0; loop < t.loopState.size(); ++loop) {
        // Each of the 16 loops has its own register, counted on from LoopStates1to8, and only its
        // low byte is read.
        const auto reg = static_cast<std::uint16_t>(link::reg::LoopStates1to8 + loop);
        t.loopState[loop] = LoopStateText(lowByte(frame, reg));
        t.aspt[loop] = BitText(asptFlags, static_cast<unsigned>(loop));
    }
    // Bits 0 to 4 of the relay register's low byte become rows 0 to 4.
    const std::uint8_t relays = lowByte(frame, link::reg::Relays);
    for (int r = 0; r < RelayCount; ++r) {
        t.outputs[static_cast<std::size_t>(r)] = BitText(relays, static_cast<unsigned>(r));
    }
    for (const SupervisedRow& s : SupervisedRows) {
        t.outputs[static_cast<std::size_t>(s.row)] =
            SupervisionText(lowByte(frame, s.reg), s.input);
    }
    return t;
}

std::uint8_t DecodeStatus(std::span<const std::uint8_t> frame, TimeOfDay pc, link::TrafficLog& log,
                          const StatusView& view, ShownClock* clock) {
    const auto result = InterpretStatus(frame, pc);
    // On a refusal only the log gains a line; the grids, the label and `clock` are left as they
    // were.
    if (const auto* refusal = std::get_if<std::string_view>(&result)) {
        log.add(*refusal);
        return Refused;
    }
    const auto& t = std::get<StatusTexts>(result);
    view.clock.setCaption(t.clockLine);
    if (clock != nullptr) {
        *clock = ShownClock{t.panelClock, t.clockDifference};
    }
    // Grid rows 1 to 8 take loops 1 to 8 in the first grid and loops 9 to 16 in the second; column
    // 1 holds the state and column 2 the ASPT flag.
    for (int k = 0; k < LoopsPerGrid; ++k) {
        const auto low = static_cast<std::size_t>(k);
        const auto high = static_cast<std::size_t>(k + LoopsPerGrid);
        view.loops1to8.setCell(1, k + 1, std::string(t.loopState[low]));
        view.loops1to8.setCell(2, k + 1, std::string(t.aspt[low]));
        view.loops9to16.setCell(1, k + 1, std::string(t.loopState[high]));
        view.loops9to16.setCell(2, k + 1, std::string(t.aspt[high]));
    }
    for (std::size_t row = 0; row < t.outputs.size(); ++row) {
        // Outputs grid rows are filled from row 0, in column 2.
        view.outputs.setCell(2, static_cast<int>(row), std::string(t.outputs[row]));
    }
    return StatusKind;
}

} // namespace tarem::monitor
