#pragma once

#include "archive/archive_file.h"
#include "link/connection_settings.h"
#include "link/link.h"
#include "ui/button.h"
#include "ui/grid.h"
#include "ui/memo.h"
#include "ui/services.h"
#include "ui/window_frame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarem::archive {

// Request kinds of the archive's reads.
namespace kind {
inline constexpr std::uint8_t Count = 20;
inline constexpr std::uint8_t LastTwentyCount = 23;
inline constexpr std::uint8_t LastTwentyPointers = 24;
inline constexpr std::uint8_t LastTwentyRecord = 25;
inline constexpr std::uint8_t DownloadPointers = 26;
inline constexpr std::uint8_t DownloadBlock = 27;
} // namespace kind

// Operation codes of the two readings.
namespace mode {
inline constexpr std::uint8_t LastTwentyCount = 64;
inline constexpr std::uint8_t LastTwentyPointers = 65;
inline constexpr std::uint8_t LastTwentyRecords = 66;
inline constexpr std::uint8_t DownloadPointers = 67;
inline constexpr std::uint8_t DownloadBlocks = 68;
} // namespace mode

namespace text {
inline constexpr std::string_view DownloadCaption = "АРХИВ : СКАЧАТЬ В ФАЙЛ";
inline constexpr std::string_view LastTwentyCaption = "АРХИВ : ПОСЛЕДНИЕ 20 ЗАПИСЕЙ";
inline constexpr std::string_view StopCaption = "ОСТАНОВИТЬ ЗАКАЧКУ АРХИВА";
inline constexpr std::string_view Reading = "   : чтение архива событий...";
inline constexpr std::string_view Stopped = "   : ОК. ЗАКАЧКА АРХИВА ОСТАНОВЛЕНА.";
inline constexpr std::string_view NoAnswer = "   : ОШИБКА -> Нет ответа от прибора.";
inline constexpr std::string_view CountPrefix = "   : ЗАПИСЕЙ - ";
inline constexpr std::string_view ErrorsPrefix = "ЧТЕНИЕ АРХИВА : ОШИБКИ -> ";
inline constexpr std::string_view FileNotCreated = "   : ОШИБКА СОЗДАНИЯ ФАЙЛА -> ";
inline constexpr std::string_view FileNotWritten = "   : ОШИБКА ЗАПИСИ В ФАЙЛ -> ";
inline constexpr std::string_view FileFilter = "txt файлы|*.txt";
} // namespace text

// Consecutive failures a reading survives; the next one ends it.
inline constexpr std::int32_t FailureLimit = 20;

// What the archive operations take from the platform.
struct ArchiveServices {
    const ui::Clock& clock;
    ui::Dialogs& dialogs;
    ui::FileSystem& files;
};

// The page "АРХИВ СОБЫТИЙ": the record count, clearing the archive, the last 20 records in
// the grid and the download of the whole archive into a text file. The two readings are
// operations of the link's sequencer, one request a step.
class ArchivePage {
public:
    static constexpr int GridColumns = 7;
    static constexpr int GridRows = 21;

    ArchivePage(ui::WindowFrame& frame, link::Link& link, link::ConnectionSettings& connection,
                ArchiveServices services);
    ArchivePage(const ArchivePage&) = delete;
    ArchivePage& operator=(const ArchivePage&) = delete;

private:
    ui::WindowFrame& frame_;

public:
    ui::Button File_ButtA{"File_ButtA", &frame_.TeTabSheet5, std::string(text::DownloadCaption)};
    ui::Button File_ButtB{"File_ButtB", &frame_.TeTabSheet5, std::string(text::LastTwentyCaption)};
    ui::Button File_ButtC{"File_ButtC", &frame_.TeTabSheet5, "АРХИВ : КОЛИЧЕСТВО ЗАПИСЕЙ"};
    ui::Button File_ButtD{"File_ButtD", &frame_.TeTabSheet5, "АРХИВ : СБРОС"};
    // Row 0 stays empty; rows 1..20: number, zone, from, arrow, to, time, date.
    ui::Grid FileGrid{"FileGrid", &frame_.TeTabSheet5, GridColumns, GridRows};
    ui::ProgressBar TeProgressBar2{"TeProgressBar2", &frame_.TeTabSheet5, 0, 20};

    // The state of the two readings.
    std::int32_t NewestRecord = 0;
    std::int32_t OldestRecord = 0;
    std::int32_t NextRecord = 0;
    std::int32_t RecordsLeft = 0;
    std::uint16_t GridRecordNumber = 0;
    std::int32_t FileRecordNumber = 1;
    ArchiveTextFile ArchiveFile;
    // The form of the file the next download writes. The window always writes the text
    // file; the command line chooses before it presses the button.
    RecordFormat FileFormat = RecordFormat::Text;
    // The file the download writes, chosen at its start and created when the panel's
    // first answer has come: a panel that never answers leaves a file there untouched.
    std::string ArchivePath;

    // Showing the page clears the traffic log to "TX :" and "RX :"; it sends nothing.
    void TeTabSheet5Show(ui::Object& sender);
    // Download (start or stop), last 20 records (start or stop), count, clear.
    void File_ButtAClick(ui::Object& sender);
    void File_ButtBClick(ui::Object& sender);
    void File_ButtCClick(ui::Object& sender);
    void File_ButtDClick(ui::Object& sender);

    // Decoders of the answers, by request kind.
    void DecodeCount(const link::Answer& answer);
    void DecodeLastTwentyCount(const link::Answer& answer);
    void DecodeLastTwentyPointers(const link::Answer& answer);
    void DecodeLastTwentyRecord(const link::Answer& answer);
    std::uint8_t DecodeDownloadPointers(const link::Answer& answer);
    std::uint8_t DecodeDownloadBlock(const link::Answer& answer);

    // A failed exchange of either reading: counted, shown, and the reading abandoned after
    // more than 20 in a row.
    void ArchiveFailure();

private:
    void layOut();
    void registerWithLink();

    // The data bytes of the answer when its byte count holds at least `needed` of them
    // and the bytes received hold all it counts; nothing for an answer that cannot be read.

    // Sequencer steps.
    void sendStep(std::uint16_t first, std::uint16_t quantity, std::uint8_t requestKind);

    void startLastTwenty();
    void startDownload();
    // The window while a reading runs; `button` is the one that stops it.
    void showReading(ui::Button& button);
    // Undoes what a reading changed in the window and closes the file, at every kind of end.
    void EndReading();
    // Ends the running reading (port closed, sequencer stopped) and leaves `lines` in the
    // traffic log, in blue.
    void finishReading(link::EndCause cause, std::initializer_list<std::string_view> lines);
    // A line could not be written: the download ends as after a stop, saying why.
    void endOnWriteError();
    bool writeRecords(std::span<const std::uint8_t> data, std::int32_t count);

    link::Link& link_;
    link::ConnectionSettings& connection_;
    ArchiveServices services_;
};

} // namespace tarem::archive
