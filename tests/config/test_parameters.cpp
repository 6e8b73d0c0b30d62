/*
 * Tests the parameters page against a simulated panel on a fixture line. Showing the page or
 * pressing BUTT_A2 sends one read, and its answer sets each radio button and check box by that
 * register's own rule. A click on a control writes its one register at once. A click made while a
 * read is awaited is dropped, and so is any call made while another operation runs. The factory
 * reset sends two writes, and only the echo of the reset switches the address and the rate.
 */
#include "config_fixture.h"
#include "link/register_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One control's expected state after a read: looked up by name on the form, radio button or check
// box.
struct Expectation {
    const char* control;
    bool checked;
};

// One decode case: the register is read twice, first holding `before` and then `value`, and the
// page must then show `expected`.
struct DecodeCase {
    const char* name;
    std::uint16_t reg;
    std::uint16_t before; // read first, so that every expectation is a change
    std::uint16_t value;
    std::vector<Expectation> expected;
};

// Radio buttons of the fire signal type and durations, for "none selected" cases.
const std::vector<Expectation> NoFireSignal{
    {"RB_C0", false}, {"RB_C1", false}, {"RB_C2", false}, {"RB_C10", false}, {"RB_C11", false}};

} // namespace

// Each case gets a fresh fixture, so one case's register values and sent frames cannot carry into
// the next.
TEST(Parameters, ShowingThePageDecodesEachRegisterByItsOwnRuleAndWritesNothingBack) {
    // Example: 390 = 0x0100 has a low byte of 0, so it is shown as closed (RB_B0), the same as 390
    // = 0.
    const std::vector<DecodeCase> cases{
        {"386 = 3 is the fourth signal type", 386, 0, 3, {{"RB_C10", true}, {"RB_C0", false}}},
        {"386 = 7 selects no signal type", 386, 0, 7, NoFireSignal},
        {"384 = 0 is no duration at all", 384, 1, 0, {{"RB_C3", false}, {"RB_C4", false}}},
        {"390 = 0 is closed", 390, 1, 0, {{"RB_B0", true}, {"RB_B1", false}}},
        {"390 = 5 is open", 390, 0, 5, {{"RB_B0", false}, {"RB_B1", true}}},
        {"390 = 0x0100 reads the low byte only", 390, 1, 0x0100, {{"RB_B0", true}}},
        {"398 = 1 is closed", 398, 0, 1, {{"RB_F0", true}, {"RB_F1", false}}},
        {"398 = 0 is open", 398, 255, 0, {{"RB_F0", false}, {"RB_F1", true}}},
        {"388 = 2 is not the code of on", 388, 1, 2, {{"CB_C1", false}}},
        {"394 = 2 is on", 394, 0, 2, {{"CB_D0", true}}},
        {"393 = 0 is no indication", 393, 1, 0, {{"RB_E2", true}, {"RB_E1", false}}},
        {"387 = 3 selects no security signal",
         387,
         2,
         3,
         {{"RB_C5", false}, {"RB_C6", false}, {"RB_C7", false}}},
        {"385 = 1 is unlimited", 385, 2, 1, {{"RB_C8", true}, {"RB_C9", false}}},
    };
    // The first read, on showing, loads `before`; the BUTT_A2 read then loads `value`, so each
    // expected state has to come from the second read.
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigFixture f;
        f.panel.setReg(c.reg, c.before);
        f.show(f.frame.TeTabSheet2);
        ASSERT_TRUE(f.settle());
        f.panel.setReg(c.reg, c.value);
        f.parameters.BUTT_A2.click();
        ASSERT_TRUE(f.settle());

        for (const Expectation& e : c.expected) {
            const ui::Control* control = f.frame.Form1.find(e.control);
            // Radio buttons and check boxes are reached through different fixture accessors, so
            // the control's dynamic type picks the one to use.
            const bool checked = dynamic_cast<const ui::RadioButton*>(control) != nullptr
                                     ? f.radio(e.control).checked()
                                     : f.box(e.control).checked();
            EXPECT_EQ(checked, e.checked) << e.control;
        }
        const auto sent = f.sent();
        // The second request is a function 3 read of 16 registers from 384, covering every
        // register the cases use (384 to 398).
        ASSERT_EQ(sent.size(), 2U) << "two reads and no write";
        EXPECT_EQ(sent[1].function, 3);
        EXPECT_EQ(sent[1].reg, 384);
        EXPECT_EQ(sent[1].value, 16);
        EXPECT_EQ(f.log().back(), "   : ОК.");
    }
}

// One fixture serves all cases in turn, so `before` marks where this click's requests begin.
TEST(Parameters, EveryControlWritesItsOwnRegisterAtOnceAndAReadShowsIt) {
    struct WriteCase {
        const char* control;
        std::uint16_t reg;
        std::uint16_t value;
    };
    const std::vector<WriteCase> cases{
        {"RB_B1", 390, 1}, {"RB_B3", 391, 1},   {"RB_B5", 392, 1}, {"RB_C11", 386, 4},
        {"RB_C4", 384, 2}, {"RB_C6", 387, 1},   {"RB_C8", 385, 1}, {"RB_E1", 393, 1},
        {"RB_F1", 398, 0}, {"RB_F0", 398, 255}, {"CB_C1", 388, 1}, {"CB_C2", 389, 1},
        {"CB_D0", 394, 1}, {"CB_D2", 396, 0},
    };
    test::ConfigFixture f;
    f.show(f.frame.TeTabSheet2);
    ASSERT_TRUE(f.settle());
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.control);
        const std::size_t before = f.requestCount();
        const auto* control = f.frame.Form1.find(c.control);
        if (dynamic_cast<const ui::RadioButton*>(control) != nullptr) {
            f.radio(c.control).click();
        } else {
            f.box(c.control).click();
        }
        // The write has to go out inside the click itself; nothing is sent for it later by a
        // timer.
        ASSERT_EQ(f.requestCount(), before + 1) << "written at once, before any time passes";
        ASSERT_TRUE(f.settle());
        // Only the writes made since `before` are counted, so earlier cases' writes are left out.
        const auto w = f.writes(before);
        ASSERT_EQ(w.size(), 1U);
        EXPECT_EQ(w[0].reg, c.reg);
        EXPECT_EQ(w[0].value, c.value);
        EXPECT_EQ(f.panel.reg(c.reg), c.value);
        EXPECT_EQ(f.log().back(), "   : ОК.");
    }
    // A fresh window reads back what was written.
    test::ConfigFixture again;
    // The second fixture takes the first panel's registers, so its read on showing can only find
    // the values that were written.
    again.panel = f.panel;
    again.show(again.frame.TeTabSheet2);
    ASSERT_TRUE(again.settle());
    for (const char* on :
         {"RB_B1", "RB_B3", "RB_B5", "RB_C11", "RB_C4", "RB_C6", "RB_C8", "RB_E1", "RB_F0"}) {
        EXPECT_TRUE(again.radio(on).checked()) << on;
    }
    EXPECT_TRUE(again.box("CB_C1").checked());
    EXPECT_TRUE(again.box("CB_D0").checked());
    EXPECT_FALSE(again.box("CB_D2").checked());
}

// The page's read is sent as it is shown, so both clicks land while its answer is still awaited.
TEST(Parameters, AClickWhileTheReadIsAwaitedIsNotWrittenAndTheReadReplacesIt) {
    test::ConfigFixture f;
    f.panel.setReg(390, 0);
    f.show(f.frame.TeTabSheet2);
    ASSERT_EQ(f.requestCount(), 1U);
    f.radio("RB_B1").click();
    f.box("CB_D1").click();
    EXPECT_EQ(f.requestCount(), 1U);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.requestCount(), 1U);
    // 390 is 0 on the panel, so the read's answer undoes the RB_B1 click.
    EXPECT_TRUE(f.radio("RB_B0").checked());
    EXPECT_TRUE(f.box("CB_D1").checked()) << "395 is on at the factory";
}

// BUTT_C1 starts the loop read; waiting for its first request makes sure the operation is running
// before the page's handlers are called.
TEST(Parameters, NothingIsSentWhileAnOperationRuns) {
    test::ConfigFixture f;
    f.loops.BUTT_C1.click();
    ASSERT_TRUE(f.advanceToRequest(1));
    const std::size_t before = f.requestCount();
    // The page control is disabled: the handlers are called as a replay would call them.
    f.parameters.TeTabSheet2Show(f.frame.TeTabSheet2);
    f.parameters.BUTT_A2Click(f.parameters.BUTT_A2);
    f.radio("RB_B1").setChecked(true);
    f.box("CB_D0").setChecked(true);
    f.parameters.BUTT_A3Click(f.parameters.BUTT_A3);
    f.parameters.TimeSet_ButtClick(f.parameters.TimeSet_Butt);
    EXPECT_EQ(f.requestCount(), before);
    ASSERT_TRUE(f.settle());
    EXPECT_THAT(f.writes(), IsEmpty());
    // The request count covers the whole run, so eight means the loop read was the only thing
    // sent.
    EXPECT_EQ(f.requestCount(), 8U) << "only the loop read's eight blocks";
}

// Opening the line fails, so the page's read is never sent.
TEST(Parameters, AReadThatCannotBeSentLeavesNoGuardBehind) {
    test::ConfigFixture f;
    f.line.setFailOpen(true);
    f.show(f.frame.TeTabSheet2);
    // Both values are still 0, so the next click is written normally instead of being taken as a
    // click during a read.
    EXPECT_EQ(f.link.state.ControlUpdateGuard, 0);
    EXPECT_EQ(f.link.state.RequestKind, 0);
    f.line.setFailOpen(false);
    f.radio("RB_B1").click();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.writes().size(), 1U);
    EXPECT_EQ(f.panel.reg(390), 1);
}

// The panel, the address spin edit and the rate button are all set to address 12 at 19200 before
// the reset is pressed.
TEST(Parameters, FactoryResetUnlocksThenResetsAndItsEchoSwitchesTo247At9600WithoutAQuestion) {
    test::ConfigFixture f;
    f.panel.setAddress(12);
    f.panel.setBaudRate(19200);
    f.connection.TeSpinEdit1.setValue(12);
    f.frame.BR_19200.click();
    f.panel.setReg(390, 1);

    f.parameters.BUTT_A3.click();
    ASSERT_TRUE(f.settle());
    const auto w = f.writes();
    ASSERT_EQ(w.size(), 2U);
    EXPECT_EQ(w[0].reg, 131);
    // The unlock value goes to 131 and is followed by the reset value to 132, in that order.
    EXPECT_EQ(w[0].value, 0x5C2E);
    EXPECT_EQ(w[1].reg, 132);
    EXPECT_EQ(w[1].value, 0xAA55);
    EXPECT_EQ(f.link.state.OperationMode, 0);
    // The new address and rate are taken without a dialog asking the user.
    EXPECT_THAT(f.dialogs.questions, IsEmpty());
    EXPECT_EQ(f.link.state.DeviceAddress, 247);
    EXPECT_EQ(f.link.state.BaudIndex, 3);
    EXPECT_EQ(f.line.baudRate(), 9600U);
    EXPECT_EQ(f.connection.TeLabel5.caption(), "АДРЕС ПРИБОРА - 247");

    // The panel answers at its factory settings, and the page shows them.
    f.show(f.frame.TeTabSheet2);
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.radio("RB_B0").checked());
    EXPECT_EQ(f.log().back(), "   : ОК.");
}

// The queued fault makes the first request, the unlock, go unanswered.
TEST(Parameters, FactoryResetWhoseUnlockIsNotAnsweredSendsNoReset) {
    test::ConfigFixture f;
    f.line.queueFault(sim::SimulatedLine::Fault::NoAnswer);
    f.parameters.BUTT_A3.click();
    ASSERT_TRUE(f.settle());
    // Only the unlock was written; the reset to 132 is never sent after a timeout.
    ASSERT_EQ(f.writes().size(), 1U);
    EXPECT_EQ(f.writes()[0].reg, 131);
    EXPECT_EQ(f.log().back(), "   : TIME OUT.");
    EXPECT_FALSE(f.windowLocked());
}

// The queued frame is a function 6 echo from address 12 for register 0x0186, not for the reset's
// 132.
TEST(Parameters, OnlyTheEchoOfTheResetCommandSwitchesTheLinkSettings) {
    // Kind 3 is also the status read's: an echo of another write that comes late, while a
    // status read is awaited, must not change the address or the rate.
    test::ConfigFixture f;
    f.panel.setAddress(12);
    f.connection.TeSpinEdit1.setValue(12);
    f.frame.BR_19200.click();
    f.panel.setBaudRate(19200);
    f.line.queueAnswer(link::WithCrc({12, 6, 0x01, 0x86, 0x00, 0x01}));
    // The status read is marked with kind 3, so the echo arrives while a kind 3 request is
    // awaited.
    ASSERT_TRUE(f.link.MarkRequest(f.link.SendReadRegisters(0, 32), 3, true));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.link.state.DeviceAddress, 12);
    // BaudIndex 5 is the index set by the BR_19200 click earlier in this test, and it is
    // unchanged.
    EXPECT_EQ(f.link.state.BaudIndex, 5);
    EXPECT_EQ(f.line.baudRate(), 19200U);
}
