/*
 * Builds the archive page's controls and ties its buttons and decoders into the link. The count
 * and clear buttons each send one request when the link is idle. The two readings are registered
 * as sequencer operations: their steps send ring reads, their decoders fill the grid or the file,
 * and their failures go to ArchiveFailure. showReading locks the rest of the window while a
 * reading runs, and finishReading is the path for stops and abandoned readings. The end callback
 * registered for both readings calls EndReading, which undoes what showReading changed.
 */
#include "archive/archive_page.h"

#include "archive/archive_ring.h"
#include "archive/event_texts.h"
#include "link/register_map.h"

#include <array>

namespace tarem::archive {

namespace {

// Number, zone, from-text, arrow, to-text, time, date.
constexpr std::array<int, ArchivePage::GridColumns> ColumnWidths{48, 76, 140, 28, 140, 66, 84};

} // namespace

// Lays out the controls before wiring the handlers. Clicks reach the four File_Butt handlers, and
// showing TeTabSheet5 resets the log.
ArchivePage::ArchivePage(ui::WindowFrame& frame, link::Link& link,
                         link::ConnectionSettings& connection, ArchiveServices services)
    : frame_(frame), link_(link), connection_(connection), services_(services) {
    layOut();
    File_ButtA.onClick = [this](ui::Object& s) { File_ButtAClick(s); };
    File_ButtB.onClick = [this](ui::Object& s) { File_ButtBClick(s); };
    File_ButtC.onClick = [this](ui::Object& s) { File_ButtCClick(s); };
    File_ButtD.onClick = [this](ui::Object& s) { File_ButtDClick(s); };
    frame_.TeTabSheet5.onShow = [this](ui::Object& s) { TeTabSheet5Show(s); };
    registerWithLink();
}

void ArchivePage::layOut() {
    // Buttons stack 42 pixels apart, 34 tall with an 8-pixel gap, at y 4, 46, 88 and 130. The loop
    // leaves y at 172, so the progress bar sits at 176.
    int y = 4;
    for (ui::Button* button : {&File_ButtA, &File_ButtB, &File_ButtC, &File_ButtD}) {
        button->setGeometry(4, y, 252, 34);
        y += 42;
    }
    TeProgressBar2.setGeometry(4, y + 4, 252, 18);
    TeProgressBar2.setVisible(false);

    FileGrid.setGeometry(264, 4, 592, 416);
    FileGrid.setFixed(1, 1);
    // The seven widths sum to 582 pixels, inside the grid's width of 592.
    for (std::size_t c = 0; c < ColumnWidths.size(); ++c) {
        FileGrid.setColumnWidth(static_cast<int>(c), ColumnWidths[c]);
    }
}

void ArchivePage::registerWithLink() {
    // A ring read is answered by whole records, not by the registers asked for; an answer
    // with none, or with part of one, fails the step like a lost answer.
    using Size = link::AnswerSize;
    constexpr Size ByRegisters{};
    constexpr Size ByRecords{Size::Rule::Records, ArchiveRecord::Size};
    // Adapts a member decoder that returns nothing to the link's decoder form, which returns a
    // request kind. It returns 0 after every decode, the value the download decoders return on
    // success.
    auto plain = [this](std::uint8_t requestKind, void (ArchivePage::*decoder)(const link::Answer&),
                        Size size) {
        link_.registerReadDecoder(
            requestKind,
            [this, decoder](const link::Answer& answer) {
                (this->*decoder)(answer);
                return std::uint8_t{0};
            },
            false, size);
    };
    // kind::Count answers go to DecodeCount. The other three plain kinds belong to the last-20
    // reading, whose record reads are answered by whole records.
    plain(kind::Count, &ArchivePage::DecodeCount, ByRegisters);
    plain(kind::LastTwentyCount, &ArchivePage::DecodeLastTwentyCount, ByRegisters);
    plain(kind::LastTwentyPointers, &ArchivePage::DecodeLastTwentyPointers, ByRegisters);
    plain(kind::LastTwentyRecord, &ArchivePage::DecodeLastTwentyRecord, ByRecords);
    // The download's decoders keep "ОК." off the log only when the file refused a line, so
    // that the log ends with the reason.
    link_.registerReadDecoder(
        kind::DownloadPointers,
        [this](const link::Answer& answer) { return DecodeDownloadPointers(answer); }, true);
    link_.registerReadDecoder(
        kind::DownloadBlock,
        [this](const link::Answer& answer) { return DecodeDownloadBlock(answer); }, true,
        ByRecords);

    using link::reg::ArchiveCount;
    using link::reg::ArchiveNewest;
    // The last-20 reading first reads one register at ArchiveCount, then two at ArchiveNewest,
    // then one record at a time from NextRecord. The download reads the two pointers, then blocks
    // of ShownRecords records from NextRecord.
    link_.registerStep(mode::LastTwentyCount,
                       [this] { sendStep(ArchiveCount, 1, kind::LastTwentyCount); });
    link_.registerStep(mode::LastTwentyPointers,
                       [this] { sendStep(ArchiveNewest, 2, kind::LastTwentyPointers); });
    link_.registerStep(mode::LastTwentyRecords, [this] {
        sendStep(static_cast<std::uint16_t>(NextRecord), 1, kind::LastTwentyRecord);
    });
    link_.registerStep(mode::DownloadPointers,
                       [this] { sendStep(ArchiveNewest, 2, kind::DownloadPointers); });
    link_.registerStep(mode::DownloadBlocks, [this] {
        sendStep(static_cast<std::uint16_t>(NextRecord), ShownRecords, kind::DownloadBlock);
    });

    // Both readings count their failed steps themselves and end after too many in a row;
    // an exception or an answer of another function is a failed step too.
    using Policy = link::Link::FailurePolicy;
    // Both readings use ArchiveFailure as the action on each failure; they differ only in the
    // error code passed to the link.
    const auto counted = [this](std::uint8_t code) {
        return Policy::Counted(code, [this] { ArchiveFailure(); });
    };
    // The cause is ignored, so a finished, stopped, failed or file-error reading restores the
    // window the same way.
    const auto end = [this](link::EndCause) { EndReading(); };
    link_.registerOperation(mode::LastTwentyCount, mode::LastTwentyRecords,
                            counted(link::linkerror::Archive), end);
    link_.registerOperation(mode::DownloadPointers, mode::DownloadBlocks,
                            counted(link::linkerror::Download), end);
}

void ArchivePage::TeTabSheet5Show(ui::Object&) {
    link_.log.reset();
}

void ArchivePage::File_ButtCClick(ui::Object&) {
    // Ignored unless the link is idle. When a busy link defers the click, the link calls this
    // handler again later, and this call returns at once.
    if (!link_.IdleOnly()) {
        return;
    }
    if (link_.DeferIfBusy([this](ui::Object& s) { File_ButtCClick(s); })) {
        return;
    }
    // The kind tag routes the answer of this one read to DecodeCount.
    link_.MarkRequest(link_.SendReadRegisters(link::reg::ArchiveCount, 1), kind::Count);
}

void ArchivePage::File_ButtDClick(ui::Object&) {
    if (!link_.IdleOnly()) {
        return;
    }
    if (link_.DeferIfBusy([this](ui::Object& s) { File_ButtDClick(s); })) {
        return;
    }
    // The clear is a single write of ClearCode to ArchiveClear, tagged with the link's own
    // PlainWrite kind rather than one of this page's kinds.
    link_.MarkRequest(link_.SendWriteRegister(link::reg::ArchiveClear, link::reg::ClearCode),
                      link::kind::PlainWrite);
}

void ArchivePage::DecodeCount(const link::Answer& answer) {
    // The count is shown as four zero-padded digits: 37 records give 0037.
    link_.log.add(std::string(text::CountPrefix) + link::FormatZeroPadded(answer.word(0), 4));
}

void ArchivePage::sendStep(std::uint16_t first, std::uint16_t quantity, std::uint8_t requestKind) {
    // The answer length is set only once the request is marked, so a failed send leaves it
    // untouched.
    if (!link_.MarkRequest(link_.SendReadRegisters(first, quantity), requestKind)) {
        return; // the sequencer ends the operation
    }
    // A ring read counts records of nine bytes, not registers of two.
    if (requestKind == kind::LastTwentyRecord) {
        link_.SetAnswerLength(14);
    } else if (requestKind == kind::DownloadBlock) {
        link_.SetAnswerLength(205);
    }
}

void ArchivePage::showReading(ui::Button& button) {
    // The traffic log TeMemo1 gives way to TeMemo2, which holds a single blue reading line while
    // the reading runs.
    frame_.TeMemo1.setVisible(false);
    frame_.TeMemo2.setColor(ui::Blue);
    frame_.TeMemo2.clear();
    frame_.TeMemo2.add(std::string(text::Reading));
    frame_.TeMemo2.setVisible(true);

    // The pressed button becomes the stop button and stays enabled. The other three buttons,
    // CustomItem2, CustomItem4 and the other five tab sheets are disabled until EndReading enables
    // them.
    button.setCaption(std::string(text::StopCaption));
    for (ui::Button* other : {&File_ButtA, &File_ButtB, &File_ButtC, &File_ButtD}) {
        if (other != &button) {
            other->setEnabled(false);
        }
    }
    frame_.CustomItem2.setEnabled(false);
    frame_.CustomItem4.setEnabled(false);
    for (ui::TabSheet* page : {&frame_.TeTabSheet3, &frame_.TeTabSheet2, &frame_.TeTabSheet1,
                               &frame_.TeTabSheet4, &frame_.TeTabSheet6}) {
        page->setEnabled(false);
    }
}

void ArchivePage::EndReading() {
    // Closing first writes the file's tail; with no file open, close returns at once.
    ArchiveFile.close();
    TeProgressBar2.setVisible(false);
    frame_.TeMemo2.setVisible(false);
    frame_.TeMemo1.setVisible(true);
    // Both captions are restored because either button may have been the stop button.
    File_ButtA.setCaption(std::string(text::DownloadCaption));
    File_ButtB.setCaption(std::string(text::LastTwentyCaption));
    for (ui::Button* button : {&File_ButtA, &File_ButtB, &File_ButtC, &File_ButtD}) {
        button->setEnabled(true);
    }
    frame_.CustomItem2.setEnabled(true);
    frame_.CustomItem4.setEnabled(true);
    for (ui::TabSheet* page : {&frame_.TeTabSheet3, &frame_.TeTabSheet2, &frame_.TeTabSheet1,
                               &frame_.TeTabSheet4, &frame_.TeTabSheet6}) {
        page->setEnabled(true);
    }
    connection_.RefreshLinkStatus();
}

void ArchivePage::finishReading(link::EndCause cause,
                                std::initializer_list<std::string_view> lines) {
    // TeMemo1 is cleared and filled only after EndOperation, so these lines are what the log holds
    // at the end.
    link_.port().close();
    link_.Timer_Programm.stop();
    link_.EndOperation(cause);
    auto& memo = frame_.TeMemo1;
    memo.setColor(ui::Blue);
    memo.clear();
    for (std::string_view line : lines) {
        memo.add(std::string(line));
    }
}

void ArchivePage::ArchiveFailure() {
    // CountFailure gives the failures in a row; the status bar shows the count in two digits, 7 as
    // 07. The reading survives 20 failures and ends at the 21st, hiding the frame's TeProgressBar1
    // and leaving the reading and no-answer lines in the log.
    const std::int32_t failures = link_.CountFailure();
    frame_.StatusBar1.setPanelText(
        2, std::string(text::ErrorsPrefix) +
               link::FormatZeroPadded(static_cast<std::uint16_t>(failures), 2));
    if (failures > FailureLimit) {
        frame_.TeProgressBar1.setVisible(false);
        finishReading(link::EndCause::Failed, {text::Reading, text::NoAnswer});
    }
}

} // namespace tarem::archive
