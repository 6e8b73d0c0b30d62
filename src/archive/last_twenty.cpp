/*
 * Reads the archive's newest records into the grid as one operation of three steps. The first
 * answer gives a count, the second the newest and oldest ring positions, and then one answer comes
 * for each record. Each decode stores what the next step needs and moves on with ContinueWith. The
 * last record closes the port and ends the operation. The same button starts the reading and stops
 * it. GridRecordNumber, NextRecord and RecordsLeft carry the reading's state from one answer to
 * the next.
 */
#include "archive/archive_page.h"
#include "archive/archive_ring.h"
#include "archive/event_texts.h"

namespace tarem::archive {

namespace {

// The three steps are taken as one consecutive range of mode values, from the count to the
// records.
bool isLastTwenty(std::uint8_t m) {
    return m >= mode::LastTwentyCount && m <= mode::LastTwentyRecords;
}

} // namespace

void ArchivePage::File_ButtBClick(ui::Object& sender) {
    const std::uint8_t m = link_.state.OperationMode;
    // Another operation is running, so the click does nothing. A timer replay of it is stopped, so
    // that it does not fire again.
    if (m != link::mode::Idle && !isLastTwenty(m)) {
        if (&sender == &link_.Timer_Wait) {
            link_.Timer_Wait.stop(); // a replay that finds another operation: dropped
        }
        return;
    }
    // When DeferIfBusy takes the click, this handler is what it is given to call again later.
    if (link_.DeferIfBusy([this](ui::Object& s) { File_ButtBClick(s); })) {
        return;
    }
    if (link_.IdleOnly()) {
        startLastTwenty();
    } else {
        // A last-twenty reading is already under way, so this click stops it.
        finishReading(link::EndCause::Stopped, {text::Stopped});
    }
}

void ArchivePage::startLastTwenty() {
    link_.StartOperation(mode::LastTwentyCount, 5);
    link_.ResetErrorCount();
    showReading(File_ButtB);
    // Row 0 is left as it is; only the record rows are emptied.
    for (int row = 1; row < GridRows; ++row) {
        for (int column = 0; column < GridColumns; ++column) {
            FileGrid.setCell(column, row, "");
        }
    }
    TeProgressBar2.setRange(0, ShownRecords);
    TeProgressBar2.setPosition(1);
    TeProgressBar2.setVisible(true);
}

void ArchivePage::DecodeLastTwentyCount(const link::Answer& answer) {
    // The count word is turned into the number of the first record shown, and each record then
    // adds one to it.
    GridRecordNumber = FirstShownNumber(answer.word(0));
    link_.ContinueWith(mode::LastTwentyPointers);
}

void ArchivePage::DecodeLastTwentyPointers(const link::Answer& answer) {
    NewestRecord = answer.word(0);
    OldestRecord = answer.word(1);
    const ReadPlan plan = LastTwentyPlan(NewestRecord, OldestRecord);
    NextRecord = plan.next;
    RecordsLeft = plan.left;
    link_.ContinueWith(mode::LastTwentyRecords);
}

void ArchivePage::DecodeLastTwentyRecord(const link::Answer& answer) {
    link_.ResetErrorCount();
    NextRecord = AdvanceRecord(NextRecord, 1);
    // The row is the number of records still left, so the first record read goes to the lowest row
    // and the last one to row 1. With no rows left in the grid, or with RecordsLeft at 0 or below,
    // nothing is shown.
    if (RecordsLeft >= 1 && RecordsLeft < GridRows) {
        FillGridRow(FileGrid, RecordsLeft,
                    ArchiveRecord::FromBytes(answer.data.first<ArchiveRecord::Size>()),
                    GridRecordNumber);
    }
    --RecordsLeft;
    if (RecordsLeft != 0) {
        // The bar is not moved for the last record, because the reading ends just below.
        TeProgressBar2.setPosition(TeProgressBar2.position() + 1);
    }
    ++GridRecordNumber;
    // The test is at or below 0, so a plan with no records left also ends the operation here.
    if (RecordsLeft <= 0) {
        link_.port().close();
        link_.EndOperation();
        frame_.TeMemo1.clear();
        frame_.TeMemo1.add(std::string(text::Reading));
    }
}

} // namespace tarem::archive
