#pragma once

#include "ui/grid.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarem::archive {

// One record of the panel's event archive, nine plain bytes as a ring read returns them.
struct ArchiveRecord {
    static constexpr std::size_t Size = 9;

    std::uint8_t ZoneCode = 0; // 0..15 loops, 16..31 ASPT outputs, 32 the panel
    std::uint8_t FromCode = 0;
    std::uint8_t ToCode = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0; // of the 2000s

    static ArchiveRecord FromBytes(std::span<const std::uint8_t, Size> bytes);
};

// Every state and event text is this many characters, filled with blanks on the right.
inline constexpr std::size_t EventTextWidth = 17;
// A record's line in the archive file is this many characters.
inline constexpr std::size_t FileLineWidth = 80;

// The 17-character text of a state or event code.
std::string EventText(std::uint8_t code);
// The zone as column 1 of the grid shows it (" :ШС05") and as the file's 9 characters.
std::string ZoneGridText(std::uint8_t zoneCode);
std::string ZoneFileText(std::uint8_t zoneCode);
// " 9:05:07" and " 3.12.2024": a leading blank for an hour or day below 10.
std::string TimeText(const ArchiveRecord& r);
std::string DateText(const ArchiveRecord& r);

// The seven cells of a grid row: number, zone, from-text, arrow, to-text, time, date.
std::array<std::string, 7> GridRowCells(const ArchiveRecord& r, std::uint16_t number);
void FillGridRow(ui::Grid& grid, int row, const ArchiveRecord& r, std::uint16_t number);

// The record's line in the archive file, without the line end.
std::string FileLine(const ArchiveRecord& r, std::int32_t number);
// The four lines that open the archive file, given the time and date of the download in the
// system's long time and short date formats.
std::array<std::string, 4> FileHeader(std::string_view longTime, std::string_view shortDate);

} // namespace tarem::archive
