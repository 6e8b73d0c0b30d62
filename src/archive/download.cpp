/*
 * Runs the download of the whole archive into a file. File_ButtAClick starts it after the save
 * dialog or stops it. The sequencer asks first for the ring pointers, whose decoder creates the
 * file, writes its head and plans the read. It then asks for blocks, whose decoder appends and
 * flushes records until RecordsLeft runs out and the file is closed. A file that refuses bytes
 * ends the download through endOnWriteError.
 */
#include "archive/archive_page.h"
#include "archive/archive_ring.h"
#include "archive/event_texts.h"

namespace tarem::archive {

namespace {

bool isDownload(std::uint8_t m) {
    return m == mode::DownloadPointers || m == mode::DownloadBlocks;
}

// The progress bar's range until the pointers are known.
constexpr int InitialMaximum = 150;

} // namespace

void ArchivePage::File_ButtAClick(ui::Object& sender) {
    const std::uint8_t m = link_.state.OperationMode;
    // While another operation runs, the click is dropped; a replay from Timer_Wait also stops that
    // timer.
    if (m != link::mode::Idle && !isDownload(m)) {
        if (&sender == &link_.Timer_Wait) {
            link_.Timer_Wait.stop(); // a replay that finds another operation: dropped
        }
        return;
    }
    if (link_.DeferIfBusy([this](ui::Object& s) { File_ButtAClick(s); })) {
        return;
    }
    // When idle, a download starts; a running download is stopped, which closes the port, ends the
    // operation as Stopped and logs the stop line.
    if (link_.IdleOnly()) {
        startDownload();
    } else {
        finishReading(link::EndCause::Stopped, {text::Stopped});
    }
}

void ArchivePage::startDownload() {
    ui::FileDialogRequest request;
    request.fileName = ProposedFileName(services_.clock.shortDate(services_.clock.now()));
    request.filter = std::string(text::FileFilter);
    request.filterIndex = 1;
    request.initialDir = services_.files.executableDir();
    request.overwritePrompt = true;
    const auto path = services_.dialogs.saveFile(request);
    // Cancelling the dialog leaves everything as it was: nothing is sent and no file is made.
    if (!path) {
        return;
    }
    ArchivePath = *path;
    link_.StartOperation(mode::DownloadPointers, 5);
    showReading(File_ButtA);
    // The bar starts at 1 of 150 until the pointers give the real record count.
    TeProgressBar2.setRange(0, InitialMaximum);
    TeProgressBar2.setPosition(1);
    TeProgressBar2.setVisible(true);
    link_.ResetErrorCount();
}

std::uint8_t ArchivePage::DecodeDownloadPointers(const link::Answer& answer) {
    // The file is created on the first pointers answer, and a file already open is kept. A file
    // that cannot be created ends the reading with its path and the system's reason, and Discard
    // is returned.
    if (!ArchiveFile.isOpen() &&
        !ArchiveFile.create(services_.files, ArchivePath, FormatterFor(FileFormat))) {
        finishReading(link::EndCause::FileError, {std::string(text::FileNotCreated) + ArchivePath +
                                                  " : " + ArchiveFile.error()});
        return link::kind::Discard;
    }
    const auto now = services_.clock.now();
    if (!ArchiveFile.writeHead(services_.clock.longTime(now), services_.clock.shortDate(now)) ||
        !ArchiveFile.flush()) {
        endOnWriteError();
        return link::kind::Discard;
    }
    // Newest 8300 and oldest 8192 plan 109 records from 8192, and the bar's maximum becomes 109.
    NewestRecord = answer.word(0);
    OldestRecord = answer.word(1);
    const ReadPlan plan = DownloadPlan(NewestRecord, OldestRecord);
    NextRecord = plan.next;
    RecordsLeft = plan.left;
    FileRecordNumber = 1;
    TeProgressBar2.setRange(TeProgressBar2.minimum(), RecordsLeft);
    link_.ContinueWith(mode::DownloadBlocks);
    link_.ResetErrorCount();
    return 0;
}

std::uint8_t ArchivePage::DecodeDownloadBlock(const link::Answer& answer) {
    // Any answered block clears the failure count, so FailureLimit counts only failures in a row.
    link_.ResetErrorCount();
    // The link hands over only whole records, at least one; anything else has already
    // failed the step.
    const std::span<const std::uint8_t> data = answer.data;
    const auto n = static_cast<std::int32_t>(data.size() / ArchiveRecord::Size);
    const std::int32_t before = RecordsLeft;
    NextRecord = AdvanceRecord(NextRecord, n);
    RecordsLeft -= n;
    // With 109 left in blocks of 20, 9 remain after five blocks. The sixth block makes RecordsLeft
    // -11, so only before, 9, of its records are written and added to the bar.
    if (RecordsLeft > 0) {
        TeProgressBar2.setPosition(TeProgressBar2.position() + n);
        if (!writeRecords(data, n)) {
            endOnWriteError();
            return link::kind::Discard;
        }
        return 0;
    }
    // The last block: only the records still missing belong to the archive.
    TeProgressBar2.setPosition(TeProgressBar2.position() + before);
    link_.port().close();
    if (!writeRecords(data, before)) {
        endOnWriteError();
        return link::kind::Discard;
    }
    // Closing here, rather than in EndReading, lets a failing tail or close be reported.
    if (!ArchiveFile.close()) {
        endOnWriteError();
        return link::kind::Discard;
    }
    link_.EndOperation();
    frame_.TeMemo1.clear();
    frame_.TeMemo1.add(std::string(text::Reading));
    return 0;
}

bool ArchivePage::writeRecords(std::span<const std::uint8_t> data, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        const auto bytes = data.subspan(static_cast<std::size_t>(i) * ArchiveRecord::Size)
                               .first<ArchiveRecord::Size>();
        // Record i starts at byte i times ArchiveRecord::Size. FileRecordNumber numbers the
        // records from 1 across the whole download, and the first refused record stops the loop.
        if (!ArchiveFile.writeRecord(ArchiveRecord::FromBytes(bytes), FileRecordNumber)) {
            return false;
        }
        ++FileRecordNumber;
    }
    // Every block reaches the disk before the next is asked for, so a stop, a pulled cable
    // or a killed program keeps every record read so far.
    return ArchiveFile.flush();
}

void ArchivePage::endOnWriteError() {
    // The reason is taken before close, because a failing tail or close overwrites error().
    const std::string reason = std::string(text::FileNotWritten) + ArchiveFile.error();
    ArchiveFile.close();
    finishReading(link::EndCause::FileError, {reason});
}

} // namespace tarem::archive
