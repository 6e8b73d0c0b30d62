/*
 * Exercises the АСПТ matrix page against the simulated panel. A write (TeButton1) sends function-6
 * writes to registers 400–415 and then to 397. A read (TeButton2, or showing the page) asks first
 * at 400 and then at 384, which fills the group column from 397. Each test builds a fresh fixture,
 * drives the page through its controls, and advances virtual time with settle or advanceToRequest.
 * A fault queued after advanceToRequest(n) lands on request n+1, so the tests can aim a failure at
 * one chosen request.
 */
#include "config_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem;
using ::testing::ElementsAreArray;

namespace {

// The registers and values of the writes from request `from` on.
std::vector<std::pair<int, int>> written(const test::ConfigFixture& f, std::size_t from = 0) {
    // Pairs are widened to int so they compare directly with the pairs built by diagonalWrites and
    // the test cases.
    std::vector<std::pair<int, int>> out;
    for (const test::SentRequest& w : f.writes(from)) {
        out.emplace_back(w.reg, w.value);
    }
    return out;
}

// The seventeen writes a fresh page sends. Column c is register 400+c-1 and row a is bit a-1, so
// loop l's mask has only bit l set; for example, register 402 gets 1<<2 = 4. The group mask at 397
// is 0 because the group column starts empty.
std::vector<std::pair<int, int>> diagonalWrites() {
    std::vector<std::pair<int, int>> out;
    for (int l = 0; l < 16; ++l) {
        out.emplace_back(400 + l, 1 << l);
    }
    out.emplace_back(397, 0);
    return out;
}

} // namespace

TEST(AsptMatrix, WriteSendsTheSixteenLoopMasksThenTheGroupMask) {
    struct Case {
        const char* name;
        std::function<void(config::AsptPage&)> edit;
        std::vector<std::pair<int, int>> expected;
    };
    // Replaces the value of one register in the expected list. Unticking row 3 of column 3 and
    // ticking row 10 gives 402 = 1<<9 = 512. Ticking group rows 1 and 16 gives 397 = bits 0 and 15
    // = 0x8001.
    auto with = [](std::vector<std::pair<int, int>> base, int reg, int value) {
        for (auto& w : base) {
            if (w.first == reg) {
                w.second = value;
            }
        }
        return base;
    };
    const std::vector<Case> cases{
        {"the initial diagonal", [](config::AsptPage&) {}, diagonalWrites()},
        {"only output 10 in column 3",
         [](config::AsptPage& p) {
             p.CB_X(3, 3).setChecked(false);
             p.CB_X(3, 10).setChecked(true);
         },
         with(diagonalWrites(), 402, 512)},
        {"the group's first and last output",
         [](config::AsptPage& p) {
             p.CB_X(17, 1).setChecked(true);
             p.CB_X(17, 16).setChecked(true);
         },
         with(diagonalWrites(), 397, 0x8001)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigFixture f;
        c.edit(f.aspt);
        EXPECT_EQ(f.requestCount(), 0U) << "the boxes have no actions of their own";
        // The click locks the window until the write operation ends, and settle then runs until
        // the link is idle.
        f.aspt.TeButton1.click();
        EXPECT_TRUE(f.windowLocked());
        ASSERT_TRUE(f.settle());
        EXPECT_THAT(written(f), ElementsAreArray(c.expected));
        // Beyond the request bytes, the panel must hold each value, which shows the writes were
        // accepted rather than only sent.
        for (const auto& [reg, value] : c.expected) {
            EXPECT_EQ(f.panel.reg(static_cast<std::uint16_t>(reg)), value) << reg;
        }
        EXPECT_FALSE(f.windowLocked());
        EXPECT_EQ(f.log().back(), "   : ОК.");
    }
}

TEST(AsptMatrix, ShowingThePageReadsTheMasksThenTheGroupAndWritesNothingBack) {
    test::ConfigFixture f;
    f.panel.setReg(400, 0x0000);
    f.panel.setReg(405, 0xFFFF);
    f.panel.setReg(406, 0x00FF);
    f.panel.setReg(415, 0x8001);
    f.panel.setReg(397, 0x8001);

    f.show(f.frame.TeTabSheet4);
    EXPECT_TRUE(f.windowLocked());
    // Once the second read is out, the operation mode is 0 and the window is usable, though the
    // group's answer is still awaited.
    ASSERT_TRUE(f.advanceToRequest(2));
    EXPECT_EQ(f.link.state.OperationMode, 0);
    EXPECT_FALSE(f.windowLocked()) << "enabled once the last request is out";
    // Until that last answer has been handled a write is refused.
    f.aspt.TeButton1.click();
    // After settling, the line still holds only the two reads, which is how the refused click is
    // seen.
    ASSERT_TRUE(f.settle());

    const auto sent = f.sent();
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(sent[0].reg, 400);
    EXPECT_EQ(sent[1].reg, 384);
    // 400 = 0 clears column 1, 0xFFFF ticks all of column 6, and 0x00FF ticks rows 1–8 of column
    // 7. 0x8001 ticks rows 1 and 16 of column 16 and of the group column.
    for (int a = 1; a <= 16; ++a) {
        EXPECT_FALSE(f.aspt.CB_X(1, a).checked()) << a;
        EXPECT_TRUE(f.aspt.CB_X(6, a).checked()) << a;
        EXPECT_EQ(f.aspt.CB_X(7, a).checked(), a <= 8) << a;
        EXPECT_EQ(f.aspt.CB_X(16, a).checked(), a == 1 || a == 16) << a;
        EXPECT_EQ(f.aspt.CB_X(17, a).checked(), a == 1 || a == 16) << a;
        EXPECT_EQ(f.aspt.CB_X(2, a).checked(), a == 2) << a;
    }

    // The write after the read: the panel's values go back unchanged.
    f.aspt.TeButton1.click();
    ASSERT_TRUE(f.settle());
    // Sixteen masks plus the group make 17 writes, and they send back the values just read.
    EXPECT_EQ(f.writes().size(), 17U);
    EXPECT_EQ(f.panel.reg(406), 0x00FF);
    EXPECT_EQ(f.panel.reg(397), 0x8001);
}

TEST(AsptMatrix, ATimeOutOnTheFirstReadEndsTheRead) {
    test::ConfigFixture f;
    f.panel.setReg(400, 0);
    f.line.queueFault(sim::SimulatedLine::Fault::NoAnswer);
    // The fault is queued before the click, so it hits the read at 400; no group read follows, and
    // the matrix equals its snapshot from before.
    const auto before = test::ConfigFixture::snapshot(f.aspt.MatrixGroup);
    f.aspt.TeButton2.click();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.requestCount(), 1U);
    EXPECT_EQ(f.log().back(), "   : TIME OUT.");
    EXPECT_EQ(test::ConfigFixture::snapshot(f.aspt.MatrixGroup), before);
    EXPECT_FALSE(f.windowLocked());
}

TEST(AsptMatrix, AFailureOnTheSecondReadKeepsTheGroupColumn) {
    test::ConfigFixture f;
    // 0x0003 ticks rows 1 and 2 of column 1 from the first read. The CRC fault hits the group
    // read, so column 17 stays unticked although 397 holds 1.
    f.panel.setReg(400, 0x0003);
    f.panel.setReg(397, 0x0001);
    f.aspt.TeButton2.click();
    ASSERT_TRUE(f.advanceToRequest(1));
    f.line.queueFault(sim::SimulatedLine::Fault::BadCrc);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.log().back(), "   : CRC ERROR.");
    EXPECT_TRUE(f.aspt.CB_X(1, 2).checked());
    EXPECT_FALSE(f.aspt.CB_X(17, 1).checked());
    EXPECT_FALSE(f.windowLocked());
}

TEST(AsptMatrix, AFailedWriteEndsTheWriteAndLeavesTheRestUnwritten) {
    struct Case {
        const char* name;
        std::size_t failingWrite; // 1-based
        sim::SimulatedLine::Fault fault;
    };
    // failingWrite counts from 1: write 16 is the last mask (415) and write 1 is the first (400).
    // In both cases the group write to 397 never goes out, so the panel keeps 0x1234 even though
    // the group column was changed.
    const Case cases[] = {
        {"time-out on 415", 16, sim::SimulatedLine::Fault::NoAnswer},
        {"bad CRC on 400", 1, sim::SimulatedLine::Fault::BadCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigFixture f;
        f.panel.setReg(397, 0x1234);
        f.aspt.CB_X(17, 2).setChecked(true);
        f.aspt.TeButton1.click();
        ASSERT_TRUE(f.advanceToRequest(c.failingWrite - 1));
        f.line.queueFault(c.fault);
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.writes().size(), c.failingWrite);
        EXPECT_EQ(f.panel.reg(397), 0x1234) << "not written";
        EXPECT_EQ(f.link.state.OperationMode, 0);
        EXPECT_FALSE(f.windowLocked());
    }
}

TEST(AsptMatrix, AnExceptionAnswerToAWriteGoesOnWithTheNextRegister) {
    test::ConfigFixture f;
    f.aspt.TeButton1.click();
    // The fault lands on the fifth write (register 404). An exception answer does not stop the
    // operation, so all seventeen writes still go out in order.
    ASSERT_TRUE(f.advanceToRequest(4));
    f.line.queueFault(sim::SimulatedLine::Fault::ExceptionAnswer);
    ASSERT_TRUE(f.settle());
    EXPECT_THAT(written(f), ElementsAreArray(diagonalWrites()));
}

TEST(AsptMatrix, AWriteThatCannotBeSentEndsTheOperationAndEnablesTheWindow) {
    test::ConfigFixture f;
    f.aspt.TeButton1.click();
    // From the fourth request on, the line refuses to send. The operation mode, the window lock
    // and ControlUpdateGuard must all fall back to their idle values.
    ASSERT_TRUE(f.advanceToRequest(3));
    f.line.setFailWrite(true);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.link.state.OperationMode, 0);
    EXPECT_FALSE(f.windowLocked());
    EXPECT_EQ(f.link.state.ControlUpdateGuard, 0);
}
