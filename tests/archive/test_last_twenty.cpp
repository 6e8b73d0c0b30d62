// Reading the last 20 records into the grid.

#include "archive_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarem::test {
namespace {

using ::testing::ElementsAre;

// The five tab sheets that must be disabled while a reading runs and enabled again once it ends;
// TeTabSheet5 is not among them, and each sheet is checked on its own, so their order does not
// matter.
const std::vector<ui::TabSheet*> otherPages(ui::WindowFrame& f) {
    return {&f.TeTabSheet3, &f.TeTabSheet2, &f.TeTabSheet1, &f.TeTabSheet4, &f.TeTabSheet6};
}

// Each case fills the ring so that `first` is the address of the oldest record read, `read` is how
// many records are read (at most 20) and `firstNumber` is the number the grid shows for that
// record. With 101 records up to 8300, the newest 20 start at 8281 and are numbered from 101 - 20
// = 81. With 1500 records the reading wraps: 16 addresses from 9676 to 9691, then 4 from 8192.
TEST(LastTwenty, ReadsTheNewestRecordsIntoRowsFromTheBottom) {
    const struct {
        std::uint16_t newest, oldest, count;
        std::int32_t first, read, firstNumber;
    } cases[] = {
        {8300, 8200, 101, 8281, 20, 81},    // the newest 20 of 101
        {8500, 8495, 6, 8495, 6, 0},        // only 6: rows 7 to 20 stay empty
        {8195, 9000, 1500, 9676, 20, 1480}, // wrapped ring: 9676..9691, then 8192..8195
        {8206, 8192, 15, 8192, 15, 0},      // a count of 15 numbers from 0000
        {8291, 8192, 100, 8272, 20, 80},    // a count of 100: 0080 to 0099
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.newest) + "/" + std::to_string(c.oldest));
        ArchiveWindow w;
        w.fillRing(c.newest, c.oldest, c.count);
        // A stale cell in row 20. In the second case, with only 6 records, nothing writes that
        // row, so the empty-row check below proves that the click clears the grid first.
        w.page.FileGrid.setCell(2, 20, "left over");
        w.page.File_ButtB.click();
        ASSERT_TRUE(w.runToIdle());

        const auto expected = ArchiveWindow::addresses(c.first, c.read);
        const auto reads = w.reads();
        // Two fixed reads come before the records: 25 with a count of 1, then 9692 with a count of
        // 2. After them comes exactly one read per record, with a count of 1, in the order of
        // `expected`.
        ASSERT_EQ(reads.size(), 2 + expected.size());
        EXPECT_EQ(reads[0], (ArchiveWindow::Read{25, 1}));
        EXPECT_EQ(reads[1], (ArchiveWindow::Read{9692, 2}));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(reads[2 + i],
                      (ArchiveWindow::Read{static_cast<std::uint16_t>(expected[i]), 1}));
            // The first record read lands in the lowest used row, the newest in row 1.
            const int row = c.read - static_cast<int>(i);
            // The expected cells come from the record text at that address and a running number.
            // In the first case i = 0 is record 8281, numbered 0081, in row 20 - 0 = 20.
            const auto cells = archive::GridRowCells(
                ArchiveWindow::textRecordAt(expected[i]),
                static_cast<std::uint16_t>(c.firstNumber + static_cast<int>(i)));
            for (int column = 0; column < 7; ++column) {
                EXPECT_EQ(w.page.FileGrid.cell(column, row),
                          cells[static_cast<std::size_t>(column)])
                    << "row " << row << " column " << column;
            }
        }
        // Every row below the last one used stays empty in all seven columns, including the cell
        // that held "left over" before the click.
        for (int row = c.read + 1; row <= 20; ++row) {
            for (int column = 0; column < 7; ++column) {
                EXPECT_EQ(w.page.FileGrid.cell(column, row), "") << "row " << row;
            }
        }
        // The log holds only the start line and the success line, with no line per record.
        EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...", "   : ОК."));
    }
}

// Checks the window during a reading and after it. During the reading the mode is 64, TeMemo2 is
// shown in blue in place of TeMemo1, and the button has become a stop button. The other three
// buttons, two menu items and the other tab sheets are disabled, while CustomItem1 stays enabled.
TEST(LastTwenty, WindowShowsTheReadingAndIsRestoredAtTheEnd) {
    ArchiveWindow w;
    w.fillRing(8300, 8200, 101);
    auto& p = w.page;
    p.File_ButtB.click();

    EXPECT_EQ(w.mode(), 64);
    EXPECT_FALSE(w.frame.TeMemo1.visible());
    EXPECT_TRUE(w.frame.TeMemo2.visible());
    EXPECT_EQ(w.frame.TeMemo2.color(), ui::Blue);
    EXPECT_THAT(w.frame.TeMemo2.lines(), ElementsAre("   : чтение архива событий..."));
    EXPECT_EQ(p.File_ButtB.caption(), "ОСТАНОВИТЬ ЗАКАЧКУ АРХИВА");
    EXPECT_TRUE(p.File_ButtB.enabled());
    for (auto* b : {&p.File_ButtA, &p.File_ButtC, &p.File_ButtD}) {
        EXPECT_FALSE(b->enabled()) << b->name();
    }
    EXPECT_FALSE(w.frame.CustomItem2.enabled());
    EXPECT_FALSE(w.frame.CustomItem4.enabled());
    EXPECT_TRUE(w.frame.CustomItem1.enabled());
    for (auto* page : otherPages(w.frame)) {
        EXPECT_FALSE(page->enabled()) << page->name();
    }
    // The bar starts at 1 of a maximum of 20 and stands at 20 once RecordsLeft has come down to 1.
    EXPECT_TRUE(p.TeProgressBar2.visible());
    EXPECT_EQ(p.TeProgressBar2.maximum(), 20);
    EXPECT_EQ(p.TeProgressBar2.position(), 1);
    // The first request follows 5 ms after the click.
    ASSERT_TRUE(w.runUntil([&] { return !w.line.requests().empty(); }));
    EXPECT_EQ(w.line.requests()[0].timeMs, 5);

    ASSERT_TRUE(w.runUntil([&] { return w.page.RecordsLeft == 1; }));
    EXPECT_EQ(p.TeProgressBar2.position(), 20);

    // When the reading ends, every change made at its start is undone: the memos are swapped back,
    // the bar is hidden, the caption is restored and everything that was disabled is enabled
    // again.
    ASSERT_TRUE(w.runToIdle());
    EXPECT_TRUE(w.frame.TeMemo1.visible());
    EXPECT_FALSE(w.frame.TeMemo2.visible());
    EXPECT_FALSE(p.TeProgressBar2.visible());
    EXPECT_EQ(p.File_ButtB.caption(), "АРХИВ : ПОСЛЕДНИЕ 20 ЗАПИСЕЙ");
    for (auto* b : {&p.File_ButtA, &p.File_ButtB, &p.File_ButtC, &p.File_ButtD}) {
        EXPECT_TRUE(b->enabled()) << b->name();
    }
    EXPECT_TRUE(w.frame.CustomItem2.enabled());
    EXPECT_TRUE(w.frame.CustomItem4.enabled());
    for (auto* page : otherPages(w.frame)) {
        EXPECT_TRUE(page->enabled()) << page->name();
    }
    EXPECT_EQ(w.frame.StatusBar1.panelText(2), "DEVICE : А = 247; Baud = 9600");
    // Five more seconds of the loop send nothing: no timer goes on polling the panel after the
    // end.
    const auto count = w.line.requests().size();
    w.loop.advance(5000);
    EXPECT_EQ(w.line.requests().size(), count);
}

// The wait ends when 15 records are left and Timer_Rx is running, so the second click falls while
// an answer is outstanding.
TEST(LastTwenty, StopKeepsTheRowsReadAndASecondClickStartsAgain) {
    ArchiveWindow w;
    w.fillRing(8300, 8200, 101);
    w.page.File_ButtB.click();
    ASSERT_TRUE(
        w.runUntil([&] { return w.page.RecordsLeft == 15 && w.form.link.Timer_Rx.running(); }));
    // Clicked while an answer is awaited: replayed once that exchange has been handled.
    w.page.File_ButtB.click();
    // The mode turns 66 at once, but the exchange under way still completes, which is why
    // RecordsLeft ends at 14 and not 15.
    EXPECT_EQ(w.mode(), 66);
    ASSERT_TRUE(w.runToIdle());
    EXPECT_EQ(w.page.RecordsLeft, 14);
    EXPECT_THAT(w.log(), ElementsAre("   : ОК. ЗАКАЧКА АРХИВА ОСТАНОВЛЕНА."));
    EXPECT_EQ(w.frame.TeMemo1.color(), ui::Blue);
    EXPECT_EQ(w.page.File_ButtB.caption(), "АРХИВ : ПОСЛЕДНИЕ 20 ЗАПИСЕЙ");
    EXPECT_TRUE(w.page.File_ButtA.enabled());
    // 20 - 14 = 6 records were read, so rows 20 to 15 hold 0081 to 0086 and row 14 stays empty.
    EXPECT_EQ(w.page.FileGrid.cell(0, 20), "0081");
    EXPECT_EQ(w.page.FileGrid.cell(0, 15), "0086");
    EXPECT_EQ(w.page.FileGrid.cell(0, 14), "");
    // Once stopped, nothing more is requested.
    const auto count = w.line.requests().size();
    w.loop.advance(5000);
    EXPECT_EQ(w.line.requests().size(), count);

    // A fresh click reads all 20 records again, down to the newest, 0100, in row 1.
    w.page.File_ButtB.click();
    ASSERT_TRUE(w.runToIdle());
    EXPECT_EQ(w.page.FileGrid.cell(0, 1), "0100");
}

// Runs once with 20 and once with 21 failures in a row, queued only once the wait sees no answer
// outstanding.
TEST(LastTwenty, TwentyFailuresInARowAreSurvivedAndTheTwentyFirstEndsTheReading) {
    for (const int failures : {20, 21}) {
        SCOPED_TRACE(failures);
        ArchiveWindow w;
        w.fillRing(8300, 8200, 101);
        w.page.File_ButtB.click();
        ASSERT_TRUE(w.runUntil([&] { return w.mode() == 66 && !w.form.link.Timer_Rx.running(); }));
        // A record comes, then the failures; successes in between reset the count.
        for (int i = 0; i < failures; ++i) {
            // The failures alternate: no answer on even turns, a bad CRC on odd ones.
            w.line.queueFault(i % 2 == 0 ? sim::SimulatedLine::Fault::NoAnswer
                                         : sim::SimulatedLine::Fault::BadCrc);
        }
        // ErrorCount reaches 20 in both runs. The idle condition only stops the wait if the count
        // never gets there. At 20 the status bar shows the count.
        ASSERT_TRUE(w.runUntil([&] { return w.form.link.state.ErrorCount == 20 || w.idle(); }));
        EXPECT_EQ(w.frame.StatusBar1.panelText(2), "ЧТЕНИЕ АРХИВА : ОШИБКИ -> 20");
        ASSERT_TRUE(w.runToIdle());
        // With 20 failures the reading finishes and row 1 is filled. The 21st failure ends the
        // reading with the no-answer line before row 1 is written, and TeProgressBar1 is hidden.
        if (failures == 20) {
            EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...", "   : ОК."));
            EXPECT_EQ(w.page.FileGrid.cell(0, 1), "0100");
        } else {
            EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...",
                                             "   : ОШИБКА -> Нет ответа от прибора."));
            EXPECT_EQ(w.page.FileGrid.cell(0, 1), "");
            EXPECT_FALSE(w.frame.TeProgressBar1.visible());
        }
        // Either way the window comes back to its resting state.
        EXPECT_EQ(w.frame.StatusBar1.panelText(2), "DEVICE : А = 247; Baud = 9600");
        EXPECT_EQ(w.page.File_ButtB.caption(), "АРХИВ : ПОСЛЕДНИЕ 20 ЗАПИСЕЙ");
        EXPECT_TRUE(w.frame.TeMemo1.visible());
        EXPECT_FALSE(w.frame.TeMemo2.visible());
        EXPECT_FALSE(w.page.TeProgressBar2.visible());
    }
}

// Every kind of unusable answer, queued 21 times, ends the reading the same way 21 failures do:
// the same error line, and row 1 left empty.
TEST(LastTwenty, AnswersWithoutRecordsAreFailuresAndTheTwentyFirstEndsTheReading) {
    for (const Unusable u : AllUnusable) {
        SCOPED_TRACE(static_cast<int>(u));
        ArchiveWindow w;
        w.fillRing(8300, 8200, 101);
        w.page.File_ButtB.click();
        ASSERT_TRUE(w.runUntil([&] { return w.mode() == 66 && !w.form.link.Timer_Rx.running(); }));
        queueUnusable(w, u, 21);
        ASSERT_TRUE(w.runToIdle());
        EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...",
                                         "   : ОШИБКА -> Нет ответа от прибора."));
        EXPECT_EQ(w.page.FileGrid.cell(0, 1), "");
        EXPECT_EQ(w.page.File_ButtB.caption(), "АРХИВ : ПОСЛЕДНИЕ 20 ЗАПИСЕЙ");
    }
}

} // namespace
} // namespace tarem::test
