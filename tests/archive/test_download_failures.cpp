// How a download ends early: the user's stop, a silent panel, a port that goes away, a
// file that refuses lines. Every line read before stays in the file.

#include "archive_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarem::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using Fault = sim::SimulatedLine::Fault;

// The window is usable again, with the file closed.
void expectRestored(ArchiveWindow& w) {
    EXPECT_EQ(w.mode(), 0);
    EXPECT_EQ(w.files.openFiles, 0);
    EXPECT_EQ(w.page.File_ButtA.caption(), "АРХИВ : СКАЧАТЬ В ФАЙЛ");
    for (auto* b :
         {&w.page.File_ButtA, &w.page.File_ButtB, &w.page.File_ButtC, &w.page.File_ButtD}) {
        EXPECT_TRUE(b->enabled()) << b->name();
    }
    EXPECT_TRUE(w.frame.CustomItem2.enabled());
    EXPECT_TRUE(w.frame.CustomItem4.enabled());
    EXPECT_TRUE(w.frame.TeTabSheet3.enabled());
    EXPECT_TRUE(w.frame.TeTabSheet6.enabled());
    EXPECT_TRUE(w.frame.TeMemo1.visible());
    EXPECT_FALSE(w.frame.TeMemo2.visible());
    EXPECT_FALSE(w.page.TeProgressBar2.visible());
    EXPECT_EQ(w.frame.StatusBar1.panelText(2), "DEVICE : А = 247; Baud = 9600");
    const auto count = w.line.requests().size();
    w.loop.advance(5000);
    EXPECT_EQ(w.line.requests().size(), count) << "nothing is sent after the end";
}

// Runs the download of a ring of 100 records until `blocks` blocks have been written and
// the next block's answer is awaited.
void runBlocks(ArchiveWindow& w, std::size_t blocks) {
    w.fillRing(8291, 8192, 100);
    w.startDownload();
    ASSERT_TRUE(w.runUntil(
        [&] { return w.reads().size() == blocks + 2 && w.form.link.Timer_Rx.running(); }));
}

TEST(DownloadFailures, TwentyFailuresInARowAreSurvivedAndTheTwentyFirstEndsTheDownload) {
    for (const int failures : {20, 21}) {
        SCOPED_TRACE(failures);
        ArchiveWindow w;
        w.fillRing(8193, 8192, 2);
        w.startDownload();
        ASSERT_TRUE(w.runUntil([&] { return w.mode() == 68 && !w.form.link.Timer_Rx.running(); }));
        for (int i = 0; i < failures; ++i) {
            w.line.queueFault(i % 2 == 0 ? Fault::NoAnswer : Fault::BadCrc);
        }
        ASSERT_TRUE(w.runUntil([&] { return w.form.link.state.ErrorCount == 20 || w.idle(); }));
        EXPECT_EQ(w.frame.StatusBar1.panelText(2), "ЧТЕНИЕ АРХИВА : ОШИБКИ -> 20");
        ASSERT_TRUE(w.runToIdle());
        if (failures == 20) {
            EXPECT_EQ(w.fileBytes(), w.expectedFile({8192, 8193}));
            EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...", "   : ОК."));
        } else {
            EXPECT_EQ(w.fileBytes(), w.expectedFile({}));
            EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...",
                                             "   : ОШИБКА -> Нет ответа от прибора."));
        }
        // The pointers, then the block 21 times: the 21st try either succeeds or fails.
        EXPECT_EQ(w.reads().size(), 22U);
        expectRestored(w);
    }
}

TEST(DownloadFailures, AnAnswerWithoutRecordsIsAFailureAndTheTwentyFirstEndsTheDownload) {
    for (const Unusable u : AllUnusable) {
        for (const int failures : {1, 21}) {
            SCOPED_TRACE(static_cast<int>(u) * 100 + failures);
            ArchiveWindow w;
            w.fillRing(8193, 8192, 2);
            w.startDownload();
            ASSERT_TRUE(
                w.runUntil([&] { return w.mode() == 68 && !w.form.link.Timer_Rx.running(); }));
            queueUnusable(w, u, failures);
            ASSERT_TRUE(w.runUntil([&] { return w.reads().size() == 2; }));
            ASSERT_TRUE(w.runUntil([&] { return !w.form.link.Timer_Rx.running(); }));
            EXPECT_EQ(w.form.link.state.ErrorCount, 1);
            EXPECT_EQ(w.frame.StatusBar1.panelText(2), "ЧТЕНИЕ АРХИВА : ОШИБКИ -> 01");
            ASSERT_TRUE(w.runToIdle());
            if (failures == 1) {
                EXPECT_EQ(w.reads().size(), 3U);
                EXPECT_EQ(w.fileBytes(), w.expectedFile({8192, 8193}));
            } else {
                EXPECT_EQ(w.reads().size(), 22U);
                EXPECT_EQ(w.fileBytes(), w.expectedFile({}));
                EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...",
                                                 "   : ОШИБКА -> Нет ответа от прибора."));
                expectRestored(w);
            }
        }
    }
}

TEST(DownloadFailures, EveryBlockReachesTheDiskAndAStopKeepsTheLinesReadSoFar) {
    ArchiveWindow w;
    runBlocks(w, 2);
    // Two blocks are on the disk while the file is still open.
    EXPECT_EQ(w.files.openFiles, 1);
    EXPECT_EQ(w.fileBytes(), w.expectedFile(ArchiveWindow::addresses(8192, 40)));

    // Clicked while the third block is awaited: that block is handled first.
    w.page.File_ButtA.click();
    ASSERT_TRUE(w.runToIdle());
    EXPECT_EQ(w.fileBytes(), w.expectedFile(ArchiveWindow::addresses(8192, 60)));
    EXPECT_THAT(w.log(), ElementsAre("   : ОК. ЗАКАЧКА АРХИВА ОСТАНОВЛЕНА."));
    EXPECT_EQ(w.frame.TeMemo1.color(), ui::Blue);
    expectRestored(w);
}

// Another program takes the port between two blocks (a status read run beside the
// download): the download waits for it for up to a second, and only a port held longer
// ends it, as a port that cannot be opened.
TEST(DownloadFailures, APortHeldAMomentByAnotherProgramIsWaitedForUpToASecond) {
    for (const int heldMs : {300, 990, 1100}) {
        SCOPED_TRACE(heldMs);
        ArchiveWindow w;
        runBlocks(w, 2);
        ASSERT_TRUE(w.runUntil([&] { return !w.form.link.Timer_Rx.running(); }));
        w.line.setBusy(true);
        const std::int64_t heldAt = w.loop.nowMs();
        ASSERT_TRUE(w.runUntil([&] { return w.loop.nowMs() >= heldAt + heldMs || w.idle(); }));
        w.line.setBusy(false);
        ASSERT_TRUE(w.runToIdle());
        if (heldMs < 1000) {
            EXPECT_EQ(w.fileBytes(), w.expectedFile(ArchiveWindow::addresses(8192, 100)));
            EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...", "   : ОК."));
            EXPECT_EQ(w.reads().size(), 6U) << "every block once";
        } else {
            EXPECT_EQ(w.fileBytes(), w.expectedFile(ArchiveWindow::addresses(8192, 60)));
            EXPECT_EQ(w.log().end()[-2], "   : ОШИБКА ОТКРЫТИЯ ПОРТА COM1");
            EXPECT_EQ(
                w.log().back(),
                "   : Permission error while locking the device -> порт занят другой программой");
            expectRestored(w);
        }
    }
}

TEST(DownloadFailures, PortThatGoesAwayEndsTheDownloadWithTheLinesReadSoFar) {
    ArchiveWindow w;
    runBlocks(w, 2);
    w.line.setFailOpen(true);
    ASSERT_TRUE(w.runToIdle());
    EXPECT_EQ(w.fileBytes(), w.expectedFile(ArchiveWindow::addresses(8192, 60)));
    EXPECT_THAT(w.log().end()[-2], StartsWith("   : ОШИБКА ОТКРЫТИЯ ПОРТА "));
    expectRestored(w);
}

TEST(DownloadFailures, LineThatCannotBeWrittenEndsTheDownloadAndSaysWhy) {
    ArchiveWindow w;
    runBlocks(w, 1);
    // Room for a few lines of the next block only.
    w.files.spaceLeft = 5 * 82;
    ASSERT_TRUE(w.runToIdle());
    EXPECT_THAT(w.log(), ElementsAre("   : ОШИБКА ЗАПИСИ В ФАЙЛ -> No space left on device"));
    // The lines that fitted are kept: a line is written whole or not at all.
    EXPECT_EQ(w.fileBytes(), w.expectedFile(ArchiveWindow::addresses(8192, 25)));
    expectRestored(w);
}

} // namespace
} // namespace tarem::test
