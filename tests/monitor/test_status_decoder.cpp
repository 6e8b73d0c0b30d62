/*
 * Checks how a panel status answer is turned into display texts, using StatusBlock to set register
 * values, the panel clock and the byte count before building a frame. InterpretStatus returns a
 * variant: StatusTexts (loop states, ASPT flags, output rows and a clock line) when it accepts the
 * frame, or a single refusal line as a string_view when it does not. The tests pin down which
 * register feeds which row, which bits count, how the clock difference is formed, and which byte
 * counts and model IDs are refused.
 */
#include "monitor/status_decoder.h"
#include "status_frames.h"

#include <gtest/gtest.h>

#include <variant>

using namespace tarem;
using monitor::InterpretStatus;
using monitor::StatusTexts;
using test::StatusBlock;

namespace {

// The default pc is a value-initialised TimeOfDay. On a refused frame the test fails here and gets
// an empty StatusTexts back, so std::get never throws and the caller's own expectations still
// report.
StatusTexts accepted(const StatusBlock& block, monitor::TimeOfDay pc = {}) {
    const auto result = InterpretStatus(block.frame(), pc);
    EXPECT_TRUE(std::holds_alternative<StatusTexts>(result));
    return std::holds_alternative<StatusTexts>(result) ? std::get<StatusTexts>(result)
                                                       : StatusTexts{};
}

TEST(StatusDecoder, LoopStateTexts) {
    // 9 and 11 share one text. The codes 10, 128, 136 and 255 sit on either side of the 0–9 and
    // 129–135 groups and give the "?!" fallback, while 0 has its own "?" text.
    const std::vector<std::pair<std::uint8_t, std::string_view>> cases{
        {0, "  - ?"},
        {1, "  КЗ"},
        {3, "  норма"},
        {7, "  -- откл. --"},
        {9, "  сброс"},
        {10, "  - ?!"},
        {11, "  сброс"},
        {128, "  - ?!"},
        {129, "  снято с охраны"},
        {131, "  постановка в деж.р."},
        {135, "  не взятие"},
        {136, "  - ?!"},
        {255, "  - ?!"},
    };
    for (const auto& [code, text] : cases) {
        // The cast makes a failing case print the code as a number; a uint8_t would otherwise
        // stream as a character.
        EXPECT_EQ(monitor::LoopStateText(code), text) << "code " << static_cast<int>(code);
    }
}

TEST(StatusDecoder, LoopStatesComeFromRegisters3To18) {
    // Register r feeds loopState[r − 3], so register 3 feeds loop 1 and register 18 feeds loop 16.
    // Register 10 holds 0xFF01; its high byte is dropped and the low byte 1 gives the same text as
    // code 1 in the table. Register 4 is left unset and decodes to the text of code 3.
    const auto t = accepted(StatusBlock().set(3, 0x0005).set(10, 0xFF01).set(11, 2).set(18, 132));
    EXPECT_EQ(t.loopState[0], "  тревога");
    EXPECT_EQ(t.loopState[7], "  КЗ") << "only the low byte counts";
    EXPECT_EQ(t.loopState[8], "  обрыв");
    EXPECT_EQ(t.loopState[15], "  дежурный режим");
    EXPECT_EQ(t.loopState[1], "  норма");
}

TEST(StatusDecoder, AsptFlagsLowByteLoops1To8HighByteLoops9To16) {
    // 0x8001 sets bit 0 and bit 15 only. Bit n of the low byte maps to loop n+1 and bit n of the
    // high byte to loop n+9, so only indexes 0 and 15 are on.
    const auto t = accepted(StatusBlock().set(19, 0x8001));
    for (std::size_t loop = 0; loop < 16; ++loop) {
        EXPECT_EQ(t.aspt[loop], loop == 0 || loop == 15 ? "  вкл." : "  откл.") << loop + 1;
    }
}

TEST(StatusDecoder, RelayBits0To4AndUpperBitsIgnored) {
    // 0x00E0 sets only bits 5–7, so all five rows read off. 0xFF15 has low bits 10101, which turns
    // rows 0, 2 and 4 on whatever the high byte holds.
    const std::vector<std::pair<std::uint16_t, std::array<std::string_view, 5>>> cases{
        {0x00E0, {"  откл.", "  откл.", "  откл.", "  откл.", "  откл."}},
        {0xFF15, {"  вкл.", "  откл.", "  вкл.", "  откл.", "  вкл."}},
    };
    for (const auto& [value, rows] : cases) {
        const auto t = accepted(StatusBlock().set(20, value));
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(t.outputs[r], rows[r]) << std::hex << value << " row " << r;
        }
    }
}

TEST(StatusDecoder, SupervisedInputsWithRegisters21And22Swapped) {
    struct Case {
        int reg;
        std::uint16_t value;
        std::size_t row;
        std::string_view text;
    };
    // Register 22 lands on row 5 and register 21 on row 6, while 23 and 24 keep their order on
    // rows 7 and 8. The value 8 gives a different text on register 21 than on the others. The
    // values 0 and 4 both fall back to "  -?".
    const std::vector<Case> cases{
        {21, 8, 6, "  вскрытие"}, {22, 8, 5, "  неиспр."}, {23, 8, 7, "  неиспр."},
        {24, 8, 8, "  неиспр."},  {21, 3, 6, "  норма"},   {22, 3, 5, "  норма"},
        {21, 0, 6, "  -?"},       {22, 0, 5, "  -?"},      {23, 0, 7, "  -?"},
        {24, 0, 8, "  -?"},       {24, 4, 8, "  -?"},
    };
    for (const Case& c : cases) {
        const auto t = accepted(StatusBlock().set(c.reg, c.value));
        EXPECT_EQ(t.outputs[c.row], c.text) << "register " << c.reg << " = " << c.value;
    }
}

TEST(StatusDecoder, ClockLineFieldsAndDifference) {
    struct Case {
        monitor::TimeOfDay panel;
        monitor::TimeOfDay pc;
        std::string_view line;
    };
    // dT is pc minus panel in seconds, with no wrap at midnight. For example, 0:00:05 − 23:59:58
    // gives 5 − 86398 = −86393. Hours, minutes and seconds pad to two characters and dT to six, so
    // an hour of 200 and a dT of −720000 simply widen the line.
    const std::vector<Case> cases{
        {{9, 5, 3}, {9, 5, 10}, "ВРЕМЯ ->  9: 5: 3   dT =      7 сек."},
        {{9, 5, 3}, {9, 4, 58}, "ВРЕМЯ ->  9: 5: 3   dT =     -5 сек."},
        {{23, 59, 58}, {0, 0, 5}, "ВРЕМЯ -> 23:59:58   dT = -86393 сек."},
        {{0, 0, 0}, {23, 59, 59}, "ВРЕМЯ ->  0: 0: 0   dT =  86399 сек."},
        {{200, 0, 0}, {0, 0, 0}, "ВРЕМЯ -> 200: 0: 0   dT = -720000 сек."},
    };
    for (const Case& c : cases) {
        const auto t =
            accepted(StatusBlock().clock(c.panel.hour, c.panel.minute, c.panel.second), c.pc);
        EXPECT_EQ(t.clockLine, c.line);
    }
}

TEST(StatusDecoder, RefusesWrongByteCountOrModel) {
    // frame(31) and frame(33) build the block under other byte counts than the default frame()
    // uses. Register 0 carries the model: 21 and 0x0116 are refused, while the default block and
    // 23 are accepted.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string_view>> cases{
        {StatusBlock().frame(31), "   : НЕВЕРНАЯ ДЛИНА ОТВЕТА."},
        {StatusBlock().frame(33), "   : НЕВЕРНАЯ ДЛИНА ОТВЕТА."},
        // A byte count of 64 over an answer that carries only two registers.
        {link::WithCrc({0xF7, 0x03, 64, 0x00, 22, 0x00, 3}), "   : НЕВЕРНАЯ ДЛИНА ОТВЕТА."},
        {StatusBlock().set(0, 21).frame(), "   : НЕВЕРНЫЙ ID УСТРОЙСТВА."},
        {StatusBlock().set(0, 0x0116).frame(), "   : НЕВЕРНЫЙ ID УСТРОЙСТВА."},
    };
    for (const auto& [frame, line] : cases) {
        const auto result = InterpretStatus(frame, {});
        // ASSERT rather than EXPECT stops the case before std::get could throw on the other
        // alternative.
        ASSERT_TRUE(std::holds_alternative<std::string_view>(result)) << line;
        EXPECT_EQ(std::get<std::string_view>(result), line);
    }
}

TEST(StatusDecoder, EightLoopModelDecodedLikeSixteenLoopModel) {
    StatusBlock block;
    block.set(4, 129).set(19, 0x0102).set(20, 0x03).set(22, 8).clock(12, 30, 0);
    const auto sixteen = accepted(block, {12, 30, 1});
    // The copy differs from the original only in register 0 = 23. Every decoded array and the
    // clock line must match, including loops 9–16.
    const auto eight = accepted(StatusBlock(block).set(0, 23), {12, 30, 1});
    EXPECT_EQ(eight.loopState, sixteen.loopState);
    EXPECT_EQ(eight.aspt, sixteen.aspt);
    EXPECT_EQ(eight.outputs, sixteen.outputs);
    EXPECT_EQ(eight.clockLine, sixteen.clockLine);
}

} // namespace
