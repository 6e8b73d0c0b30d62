// The two single exchanges of the archive page, and showing the page.

#include "archive_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarem::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// The page is left and shown again so that showing it is what clears the "old" line; afterwards
// the log holds only the two headings, and five virtual seconds pass with no request.
TEST(ArchivePage, ShowingThePageClearsTheLogAndSendsNothing) {
    ArchiveWindow w;
    w.frame.TePageControl1.setActivePage(w.frame.TeTabSheet3);
    w.frame.TeMemo1.add("old");
    w.frame.TePageControl1.setActivePage(w.frame.TeTabSheet5);
    EXPECT_THAT(w.log(), ElementsAre("TX :", "RX :"));
    w.loop.advance(5000);
    EXPECT_THAT(w.line.requests(), IsEmpty());
}

TEST(ArchivePage, CountIsShownWithFourDigits) {
    // Each case builds its own window; the count goes in through fillRing, is read as the single
    // register 25 and is shown padded to four digits.
    for (const auto& [count, shown] : {std::pair{100, "0100"}, {7, "0007"}, {1500, "1500"}}) {
        ArchiveWindow w;
        w.fillRing(8192, 8192, static_cast<std::uint16_t>(count));
        w.page.File_ButtC.click();
        ASSERT_TRUE(w.runToIdle());
        EXPECT_THAT(w.reads(), ElementsAre(ArchiveWindow::Read{25, 1}));
        EXPECT_THAT(w.log(), ElementsAre(StartsWith("TX : F7 03 00 19 00 01 "), StartsWith("RX : "),
                                         std::string("   : ЗАПИСЕЙ - ") + shown, "   : ОК."));
    }
}

TEST(ArchivePage, ClearIsSentAtOnceWithoutAQuestion) {
    ArchiveWindow w;
    w.fillRing(8200, 8192, 9);
    w.page.File_ButtD.click();
    ASSERT_TRUE(w.runToIdle());
    EXPECT_THAT(w.dialogs.questions, IsEmpty());
    ASSERT_EQ(w.line.requests().size(), 1U);
    // Only the first six bytes are compared: address, function 6, register 0x0082 and value
    // 0xAA55. The rest is the CRC.
    EXPECT_EQ(std::vector<std::uint8_t>(w.line.requests()[0].bytes.begin(),
                                        w.line.requests()[0].bytes.begin() + 6),
              (std::vector<std::uint8_t>{0xF7, 0x06, 0x00, 0x82, 0xAA, 0x55}));
    EXPECT_EQ(w.panel.reg(25), 0);
    EXPECT_EQ(w.log().back(), "   : ОК.");
}

TEST(ArchivePage, CountAndClearWaitForAnOperationToEnd) {
    ArchiveWindow w;
    w.fillRing(8200, 8192, 9);
    w.page.File_ButtB.click();
    // Waits until the operation the read started is under way, so the handlers below run while it
    // is busy.
    ASSERT_TRUE(w.runUntil([&] { return w.mode() == 66; }));
    // The buttons are disabled; the handlers themselves also refuse.
    w.page.File_ButtCClick(w.page.File_ButtC);
    w.page.File_ButtDClick(w.page.File_ButtD);
    ASSERT_TRUE(w.runToIdle());
    // Only function-3 reads reach the line, so no clear was sent, and register 25 keeps its count
    // of 9.
    for (const auto& r : w.line.requests()) {
        EXPECT_EQ(r.bytes[1], 3);
    }
    EXPECT_EQ(w.panel.reg(25), 9);
}

} // namespace
} // namespace tarem::test
