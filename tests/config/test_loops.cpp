/*
 * Tests the loop page. Its read button sends eight function-3 reads of 16 registers each, from 256
 * to 383, each 20 ms after the previous exchange ended, and fills one combo box per loop and
 * column. Picking an entry writes that one register at once, unless a read is running. The tests
 * check the request timing, how out-of-range and high-byte values show, that a timed-out block is
 * skipped, and that a pick during a read is not sent.
 */
#include "config_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
// Column indexes for CBox. The cases show a non-sequential order: column 0 is block 1 (256), 7 is
// block 2 (272), 3 is block 3 (288), 2 is block 4 (304), 1 is block 5 (320) and 6 is block 6
// (336).
constexpr int LoopTypeColumn = 0;
constexpr int AsptModeColumn = 3;
} // namespace

TEST(LoopPage, ReadSendsEightBlocks20msAfterEachExchangeAndWritesNothingBack) {
    test::ConfigFixture f;
    f.panel.setReg(256, 0);      // loop 1: "ОТКЛ."
    f.panel.setReg(257, 8);      // loop 2: the last type
    // A value past the list clears the box to -1. With 0x0102 only the low byte 2 counts, which
    // selects "АКТИВ".
    f.panel.setReg(258, 9);      // loop 3: beyond the list
    f.panel.setReg(259, 0x0102); // loop 4: the high byte is ignored
    // 303 is loop 16 in block 3, the АСПТ mode column. 272 is loop 1 in block 2, column 7, whose
    // item 1 is "ОТКЛ.".
    f.panel.setReg(288 + 15, 17);
    f.panel.setReg(272, 1);

    f.loops.BUTT_C1.click();
    EXPECT_TRUE(f.windowLocked());
    // The eighth request is out: the operation has ended and the window is usable,
    // while the last answer is still awaited.
    ASSERT_TRUE(f.advanceToRequest(8));
    EXPECT_EQ(f.link.state.OperationMode, 0);
    EXPECT_FALSE(f.windowLocked());
    EXPECT_TRUE(f.link.Timer_Rx.running());
    // Lets the eighth answer arrive and be decoded.
    ASSERT_TRUE(f.settle());

    const auto sent = f.sent();
    ASSERT_EQ(sent.size(), 8U) << "reads only";
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].function, 3);
        EXPECT_EQ(sent[i].reg, 256 + 16 * i);
        EXPECT_EQ(sent[i].value, 16);
    }
    const auto ends = f.ends();
    ASSERT_EQ(ends.size(), 8U);
    // The times come from the fixture's ends list, which records when each exchange's closing log
    // line was added.
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].timeMs, ends[i - 1] + 20) << "block " << i + 1;
    }

    EXPECT_EQ(f.loops.CBox(1, LoopTypeColumn).text(), "ОТКЛ.");
    EXPECT_EQ(f.loops.CBox(2, LoopTypeColumn).text(), "ТЕХНОЛОГ. -NO ");
    EXPECT_EQ(f.loops.CBox(3, LoopTypeColumn).itemIndex(), -1);
    EXPECT_EQ(f.loops.CBox(4, LoopTypeColumn).text(), "АКТИВ");
    EXPECT_EQ(f.loops.CBox(16, AsptModeColumn).text(), "ВИ: \"ВЫХОД\"");
    EXPECT_EQ(f.loops.CBox(1, 7).text(), "ОТКЛ.") << "block 2 is the last column";
    EXPECT_EQ(f.log().back(), "   : ОК.");
}

TEST(LoopPage, ATimeOutOnOneBlockSkipsItAndTheReadGoesOn) {
    test::ConfigFixture f;
    // Blocks 3 and 4 hold 1 and 2, so a skipped block keeps the page's old entry while a read
    // block changes.
    for (int loop = 0; loop < 16; ++loop) {
        f.panel.setReg(static_cast<std::uint16_t>(288 + loop), 1);
        f.panel.setReg(static_cast<std::uint16_t>(304 + loop), 2);
    }
    f.loops.BUTT_C1.click();
    ASSERT_TRUE(f.advanceToRequest(2));
    // Queued after two requests, the fault hits request 3, block 3 at 288.
    f.line.queueFault(sim::SimulatedLine::Fault::NoAnswer);
    ASSERT_TRUE(f.advanceToRequest(3));
    // Waiting for Timer_Rx to stop makes the time-out line the last in the log before the next
    // request.
    ASSERT_TRUE(f.loop.advanceUntil([&] { return !f.link.Timer_Rx.running(); }, 5000));
    EXPECT_EQ(f.log().back(), "   : TIME OUT.");
    ASSERT_TRUE(f.settle());

    ASSERT_EQ(f.sent().size(), 8U);
    EXPECT_EQ(f.sent()[3].reg, 304);
    EXPECT_EQ(f.loops.CBox(1, AsptModeColumn).text(), "С ЗАД.-30 СЕК.") << "kept";
    EXPECT_EQ(f.loops.CBox(1, 2).text(), "АСПТ") << "block 4 was read";
    EXPECT_FALSE(f.windowLocked());
}

TEST(LoopPage, PickingAnEntryWritesThatOneRegisterAndAReadShowsIt) {
    struct Case {
        int loop;
        int column;
        std::uint16_t before;
        int pick;
        std::uint16_t reg;
    };
    // Each case reads the page with `before` in the register, then picks another entry.
    const Case cases[] = {
        {16, 7, 0, 1, 287}, // "ОТКЛ." of the alarm latch is 1
        {1, 1, 1, 0, 320},  // "ОТКЛ." of the rerequest is 0
        {1, 3, 4, 17, 288}, // the last АСПТ mode
        {5, 3, 4, 2, 292},  // loop 5's АСПТ mode
        {9, 6, 0, 2, 344},  // integration time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reg);
        test::ConfigFixture f;
        f.panel.setReg(c.reg, c.before);
        f.loops.BUTT_C1.click();
        ASSERT_TRUE(f.settle());
        const std::size_t before = f.requestCount();
        f.loops.CBox(c.loop, c.column).setItemIndex(c.pick);
        ASSERT_TRUE(f.settle());
        const auto w = f.writes(before);
        ASSERT_EQ(w.size(), 1U);
        EXPECT_EQ(w[0].reg, c.reg);
        EXPECT_EQ(w[0].value, c.pick);
        EXPECT_EQ(f.panel.reg(c.reg), c.pick);

        // Clearing the box with -1 sends no write, and the next read restores the picked index
        // from the panel.
        f.loops.CBox(c.loop, c.column).setItemIndex(-1);
        f.loops.BUTT_C1.click();
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.loops.CBox(c.loop, c.column).itemIndex(), c.pick);
        EXPECT_EQ(f.writes(before).size(), 1U);
    }
}

TEST(LoopPage, AChangeDuringAPlainWriteIsSentAtOnceButNotWhileTheReadRuns) {
    test::ConfigFixture f;
    // With no operation running, each pick writes on the call itself, before any time is advanced.
    f.loops.CBox(1, 0).setItemIndex(2);
    f.loops.CBox(2, 0).setItemIndex(3);
    EXPECT_EQ(f.writes().size(), 2U) << "the guard is down during a plain write";

    ASSERT_TRUE(f.settle());
    f.loops.BUTT_C1.click();
    // During the loop read, after three requests, a pick sends no write, even once the read has
    // finished.
    ASSERT_TRUE(f.advanceToRequest(3));
    f.loops.CBox(3, 0).setItemIndex(5);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.writes().size(), 2U);
}

TEST(LoopPage, ShowingThePageResetsTheLogAndSendsNothing) {
    test::ConfigFixture f;
    f.loops.CBox(1, 0).setItemIndex(2);
    ASSERT_TRUE(f.settle());
    // Showing the page clears the log to its two header lines and starts no read; over 2 s only
    // the earlier pick's write is on the line.
    f.show(f.frame.TeTabSheet1);
    EXPECT_THAT(f.log(), ElementsAre("TX :", "RX :"));
    f.loop.advance(2000);
    EXPECT_EQ(f.requestCount(), 1U);
}
