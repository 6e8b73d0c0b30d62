// Downloading the whole archive into a text file.

#include "archive_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarem::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The test runs once per clock format: the proposed name keeps the same prefix, and only its date
// part follows the format. Here that is zero-padded day.month.year for one format and unpadded
// month-day-year for the other.
TEST(Download, SaveDialogProposesASafeNameBesideTheProgram) {
    for (const auto& [formats, name] :
         {std::pair{ui::FixedClock::Formats::Russian, "АРХИВ-(ТАРЕМ-16И)_03.12.2024.txt"},
          std::pair{ui::FixedClock::Formats::UnitedStates, "АРХИВ-(ТАРЕМ-16И)_12-3-2024.txt"}}) {
        // A fresh window on each pass means the single-request check below counts only this pass's
        // dialog.
        ArchiveWindow w;
        w.clock.setFormats(formats);
        w.page.File_ButtA.click(); // cancelled: nothing else happens
        // ASSERT rather than EXPECT, because the next line indexes element 0 and would read out of
        // range if no request had been recorded.
        ASSERT_EQ(w.dialogs.fileRequests.size(), 1U);
        const auto& r = w.dialogs.fileRequests[0];
        EXPECT_EQ(r.fileName, name);
        EXPECT_EQ(r.filter, "txt файлы|*.txt");
        EXPECT_EQ(r.filterIndex, 1);
        EXPECT_EQ(r.initialDir, w.files.exeDir);
        EXPECT_TRUE(r.overwritePrompt);

        // After the dialog closes, the window is still in mode 0, has no file and keeps the
        // download caption. Advancing the loop by 5 s shows that no read is sent later by a timer
        // either.
        EXPECT_EQ(w.mode(), 0);
        EXPECT_TRUE(w.files.files.empty());
        EXPECT_EQ(w.page.File_ButtA.caption(), "АРХИВ : СКАЧАТЬ В ФАЙЛ");
        w.loop.advance(5000);
        EXPECT_THAT(w.line.requests(), IsEmpty());
    }
}

// The file is created when the panel's first answer has come: a panel that never answers
// leaves a file of that name as it was, and a file that cannot be created ends the
// download with the reason.
TEST(Download, TheFileIsCreatedOnlyOnceThePanelHasAnswered) {
    {
        // First case: every try of the first read, the pointers read, gets no answer. Twenty-one
        // faults exceed the twenty failures that the failure tests show are survived, so the
        // download ends before any answer arrives.
        ArchiveWindow w;
        w.files.put(ArchiveWindow::Path, "an older archive\r\n");
        for (int i = 0; i < 21; ++i) {
            w.line.queueFault(sim::SimulatedLine::Fault::NoAnswer);
        }
        w.startDownload();
        // No file is open straight after the start; it is opened only once an answer has come.
        EXPECT_EQ(w.files.openFiles, 0);
        ASSERT_TRUE(w.runToIdle());
        EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...",
                                         "   : ОШИБКА -> Нет ответа от прибора."));
        // Because the file was never opened, its old contents are still there byte for byte.
        EXPECT_EQ(w.files.text(ArchiveWindow::Path), "an older archive\r\n");
    }
    ArchiveWindow w;
    // Second case: the pointers are answered, but creating the file fails with this reason.
    w.files.uncreatable[ArchiveWindow::Path] = "Permission denied";
    w.startDownload();
    // Mode 67 right after the start shows that the creation failure is not reported at start-up.
    // It surfaces only once the pointers have answered.
    EXPECT_EQ(w.mode(), 67);
    ASSERT_TRUE(w.runToIdle());
    // The log holds the creation error alone, ending with the path and the reason the file system
    // gave.
    EXPECT_THAT(w.log(), ElementsAre(std::string("   : ОШИБКА СОЗДАНИЯ ФАЙЛА -> ") +
                                     ArchiveWindow::Path + " : Permission denied"));
    EXPECT_TRUE(w.frame.TeMemo1.visible());
    EXPECT_EQ(w.page.File_ButtA.caption(), "АРХИВ : СКАЧАТЬ В ФАЙЛ");
    EXPECT_TRUE(w.page.File_ButtB.enabled());
    // Only the pointers read went out; no block read follows a file that could not be created. The
    // 5 s advance below confirms that nothing is sent later.
    EXPECT_EQ(w.line.requests().size(), 1U) << "the pointers only";
    w.loop.advance(5000);
    EXPECT_EQ(w.line.requests().size(), 1U);
}

TEST(Download, SmallArchiveGivesTheseExactBytes) {
    ArchiveWindow w;
    // Fields follow record() in the event-text tests: zone, from, to, hour, minute, second, day,
    // month, year. This event gives the 9:05:07 and 3.12.2024 seen in the first file line.
    w.panel.addEvent({4, 3, 5, 9, 5, 7, 3, 12, 24});
    // This second event has code 0xFF as its "to" field, which EventText turns into blanks. The
    // second file line therefore shows nothing after the arrow but the time and date.
    w.panel.addEvent({32, 0x5B, 0xFF, 23, 59, 59, 31, 1, 25});
    w.startDownload();
    ASSERT_TRUE(w.runToIdle());
    // Windows-1251, CR LF, no byte-order mark, nothing after the last line.
    // The Windows-1251 bytes spelled out, independent of the tool's own conversion.
    const std::string expected = "\xC0"
                                 "\xD0"
                                 "\xD5"
                                 "\xC8"
                                 "\xC2"
                                 " \xCF"
                                 "\xD0"
                                 "\xC8"
                                 "\xC1"
                                 "\xCE"
                                 "\xD0"
                                 "\xC0"
                                 " <\xD2"
                                 "\xC0"
                                 "\xD0"
                                 "\xC5"
                                 "\xCC"
                                 "-16\xC8"
                                 ">;         \xC4"
                                 "\xC0"
                                 "\xD2"
                                 "\xC0"
                                 " \xD1"
                                 "\xCD"
                                 "\xDF"
                                 "\xD2"
                                 "\xC8"
                                 "\xDF"
                                 " \xC4"
                                 "\xC0"
                                 "\xCD"
                                 "\xCD"
                                 "\xDB"
                                 "\xD5"
                                 "  -> 9:05:07    03.12.2024\r\n"
                                 " \r\n"
                                 "  \xB9"
                                 "      \xC7"
                                 "\xCE"
                                 "\xCD"
                                 "\xC0"
                                 "                                               \xC2"
                                 "\xD0"
                                 "\xC5"
                                 "\xCC"
                                 "\xDF"
                                 "        \xC4"
                                 "\xC0"
                                 "\xD2"
                                 "\xC0"
                                 "\r\n"
                                 " \r\n"
                                 "0001    :\xD8"
                                 "\xD1"
                                 "05    \xCD"
                                 "\xCE"
                                 "\xD0"
                                 "\xCC"
                                 "\xC0"
                                 "             --> \xCF"
                                 "\xCE"
                                 "\xC6"
                                 "\xC0"
                                 "\xD0"
                                 "               9:05:07     3.12.2024\r\n"
                                 "0002    :\xCF"
                                 "\xD0"
                                 "\xC8"
                                 "\xC1"
                                 "\xCE"
                                 "\xD0"
                                 "  \xD1"
                                 "\xC1"
                                 "\xD0"
                                 "\xCE"
                                 "\xD1"
                                 " \xC0"
                                 "\xD0"
                                 "\xD5"
                                 "\xC8"
                                 "\xC2"
                                 "\xC0"
                                 "      -->                    23:59:59    31.01.2025\r\n";
    // The whole file is compared at once, so any change to the header, the padding, the line ends
    // or the encoding fails here.
    EXPECT_EQ(w.fileBytes(), expected);
    EXPECT_EQ(w.files.openFiles, 0);
    // The first read is two words at 9692, the pointers. It is followed by one block of 20 records
    // at 8192, even though only two records exist; a block is always asked for at 20.
    EXPECT_THAT(w.reads(),
                ElementsAre(ArchiveWindow::Read{9692, 2}, ArchiveWindow::Read{8192, 20}));
    EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...", "   : ОК."));
}

TEST(Download, WrappedRingOf1500IsReadOldestFirstAcrossItsEnd) {
    ArchiveWindow w;
    w.fillRing(9000, 9100, 1500);
    w.startDownload();

    // Straight after the start, the window is locked for the download and the progress bar counts
    // to 150. The file is not open yet.
    EXPECT_EQ(w.mode(), 67);
    EXPECT_EQ(w.page.File_ButtA.caption(), "ОСТАНОВИТЬ ЗАКАЧКУ АРХИВА");
    EXPECT_FALSE(w.page.File_ButtB.enabled());
    EXPECT_FALSE(w.page.File_ButtC.enabled());
    EXPECT_FALSE(w.frame.TeTabSheet3.enabled());
    EXPECT_FALSE(w.frame.CustomItem2.enabled());
    EXPECT_FALSE(w.frame.TeMemo1.visible());
    EXPECT_THAT(w.frame.TeMemo2.lines(), ElementsAre("   : чтение архива событий..."));
    EXPECT_EQ(w.page.TeProgressBar2.maximum(), 150);
    EXPECT_EQ(w.page.TeProgressBar2.position(), 1);
    EXPECT_EQ(w.files.openFiles, 0);

    // Mode 68 comes with the file open and the bar rescaled to the 1500 records.
    ASSERT_TRUE(w.runUntil([&] { return w.mode() == 68; }));
    EXPECT_EQ(w.files.openFiles, 1);
    EXPECT_EQ(w.page.TeProgressBar2.maximum(), 1500);
    ASSERT_TRUE(w.runToIdle());

    // Record addresses step by one, and entry 592 wraps to 8192. The ring's last address is
    // therefore 9691, and 9100 + 592 would be 9692, the pointers address.
    const auto expected = ArchiveWindow::addresses(9100, 1500);
    EXPECT_EQ(expected.front(), 9100);
    EXPECT_EQ(expected[592], 8192);
    EXPECT_TRUE(w.fileBytes() == w.expectedFile(expected)) << "the file differs";
    const auto reads = w.reads();
    // 76 reads: the pointers, then 75 blocks of 20, which make 1500 records.
    ASSERT_EQ(reads.size(), 76U);
    EXPECT_EQ(reads[0], (ArchiveWindow::Read{9692, 2}));
    // Block i starts at the address of record 20·(i−1). Block 30 starts at expected[580] = 9680,
    // only 12 records before the ring's end, so it crosses the wrap.
    for (std::size_t i = 1; i < reads.size(); ++i) {
        EXPECT_EQ(reads[i],
                  (ArchiveWindow::Read{static_cast<std::uint16_t>(expected[20 * (i - 1)]), 20}));
    }
    // The bar started at 1 and advanced once per record, so it ends at 1501.
    EXPECT_EQ(w.page.TeProgressBar2.position(), 1501);
    EXPECT_EQ(w.files.openFiles, 0);
    EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...", "   : ОК."));
    EXPECT_TRUE(w.frame.TeMemo1.visible());
    EXPECT_FALSE(w.frame.TeMemo2.visible());
    EXPECT_FALSE(w.page.TeProgressBar2.visible());
    EXPECT_EQ(w.page.File_ButtA.caption(), "АРХИВ : СКАЧАТЬ В ФАЙЛ");
    EXPECT_TRUE(w.page.File_ButtB.enabled());
    EXPECT_TRUE(w.frame.TeTabSheet3.enabled());
    EXPECT_TRUE(w.frame.CustomItem2.enabled());
}

TEST(Download, LastBlockWritesOnlyTheRecordsStillMissing) {
    ArchiveWindow w;
    // Nineteen records at addresses 8192..8210.
    w.fillRing(8210, 8192, 19);
    w.startDownload();
    ASSERT_TRUE(w.runToIdle());
    // The panel answers all 20 records asked for; the 20th is not the archive's.
    EXPECT_THAT(w.reads(),
                ElementsAre(ArchiveWindow::Read{9692, 2}, ArchiveWindow::Read{8192, 20}));
    // Of the 20 records answered, only the 19 still missing reach the file.
    EXPECT_EQ(w.fileBytes(), w.expectedFile(ArchiveWindow::addresses(8192, 19)));
}

TEST(Download, BlockIsCountedByItsByteCount) {
    // Wrapped pointers put the first block at 9680; the answer to it is scripted.
    const struct {
        const char* what;
        std::vector<std::int32_t> answered; // addresses of the records in the answer
        std::size_t extraBytes;
        std::int32_t nextStart;
    } cases[] = {
        {"12 records up to the ring's end", ArchiveWindow::addresses(9680, 12), 0, 8192},
        {"20 records round the ring's end", ArchiveWindow::addresses(9680, 20), 0, 8200},
        {"no record", {}, 0, 9680},
        {"a byte count that is not whole records", ArchiveWindow::addresses(9680, 1), 1, 9680},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveWindow w;
        // This layout puts the oldest record at 9680, twelve records before the ring's end, as the
        // comment above notes.
        w.fillRing(8195, 9680, 1500);
        w.startDownload();
        // The run stops in mode 68 with the receive timer stopped. The scripted answer queued
        // below is then the one given to the first block read.
        ASSERT_TRUE(w.runUntil([&] { return w.mode() == 68 && !w.form.link.Timer_Rx.running(); }));
        std::vector<std::uint8_t> data;
        for (const auto a : c.answered) {
            const auto r = ArchiveWindow::recordAt(a);
            data.insert(data.end(), r.begin(), r.end());
        }
        // The extra zero bytes make the byte count a non-whole number of records.
        data.resize(data.size() + c.extraBytes, 0);
        w.line.queueAnswer(readAnswer(data));
        // The third read is the next block; where it starts shows how many records the first block
        // counted. 9680 + 12 reaches the ring's end and gives 8192; 20 records run 12 to the end
        // plus 8 more, giving 8200. No record, or a torn block, repeats 9680.
        ASSERT_TRUE(w.runUntil([&] { return w.reads().size() == 3; }));
        EXPECT_EQ(w.reads()[2], (ArchiveWindow::Read{static_cast<std::uint16_t>(c.nextStart), 20}));
        // Whole records are written and reach the disk at once; a torn block is not written.
        const bool whole = c.extraBytes == 0;
        EXPECT_EQ(w.fileBytes(), w.expectedFile(whole ? c.answered : std::vector<std::int32_t>{}));
        // RecordsLeft drops by the records written: 1488 after 12, 1480 after 20, and 1500 for an
        // empty or torn block.
        EXPECT_EQ(w.page.RecordsLeft, 1500 - (whole ? static_cast<int>(c.answered.size()) : 0));
    }
}

} // namespace
} // namespace tarem::test
