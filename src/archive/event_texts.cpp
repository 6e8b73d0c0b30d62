/*
 * Turns archive records into the texts of the archive window's grid and of its download file.
 * Event codes are looked up in a fixed table of 17-character texts, and zone codes are named by
 * range. Time and date get leading blanks or zeros so that every field keeps its width.
 * GridRowCells gives the seven grid cells, which FillGridRow writes into a row. FileLine joins the
 * same pieces into one fixed-width line, and FileHeader gives the four lines above those lines.
 */
#include "archive/event_texts.h"

#include "link/connection_settings.h"
#include "link/crc16.h"

#include <algorithm>
#include <utility>

namespace tarem::archive {

namespace {

// The codes with a text of their own, each already 17 characters wide.
constexpr std::array<std::pair<std::uint8_t, std::string_view>, 34> EventTexts{{
    {0x00, "? (0x00)         "}, {0x01, "КЗ               "}, {0x02, "ОБРЫВ            "},
    {0x03, "НОРМА            "}, {0x04, "ВНИМАНИЕ         "}, {0x05, "ПОЖАР            "},
    {0x06, "ПЕРЕЗАПРОС       "}, {0x08, "НЕИСПР.          "}, {0x09, "ОТКЛ.            "},
    {0x0A, "ВКЛ.             "}, {0x0B, "СБРОС ШС         "}, {0x50, "ВКЛ. ПИТАНИЯ     "},
    {0x51, "ОТКЛ. ПИТАНИЯ    "}, {0x52, "СЕТЬ: НОРМА      "}, {0x53, "СЕТЬ: НЕИСПР.    "},
    {0x54, "АКБ : НОРМА      "}, {0x55, "АКБ : НЕИСПР.    "}, {0x56, "КОРПУС: НОРМА    "},
    {0x57, "КОРПУС: ВЗЛОМ    "}, {0x58, "ВХ.ВНЕШ: НОРМА   "}, {0x59, "ВХ.ВНЕШ: НЕИСПР. "},
    {0x5A, "КОРР.ВРЕМЕНИ     "}, {0x5B, "СБРОС АРХИВА     "}, {0x5D, "НЕИСПР.ПлШС-1    "},
    {0x5F, "НЕИСПР.ПлШС-2    "}, {0x61, "НЕИСПР.RTC       "}, {0x81, "СНЯТ             "},
    {0x82, "ЗАДЕРЖКА ВЗЯТИЯ  "}, {0x83, "ПОСТ. В ДЕЖ.РЕЖИМ"}, {0x84, "ВЗЯТ             "},
    {0x85, "ЗАДЕРЖКА ТРЕВОГИ "}, {0x86, "ТРЕВ.ОХР.        "}, {0x87, "НЕВЗЯТИЕ         "},
    {0xFF, "                 "},
}};

// Zones: loops 0..15, ASPT outputs 16..31, the panel 32, nothing assigned above.
constexpr std::uint8_t FirstAspt = 16;
constexpr std::uint8_t PanelZone = 32;

// Zero-filled to at least two digits: 5 gives "05", 42 stays "42".
std::string pad2(std::uint8_t v) {
    return link::FormatZeroPadded(v, 2);
}

// Below 10 a blank and one digit, else at least two digits.
std::string blankPadded(std::uint8_t v) {
    // A blank rather than a zero keeps the width: 9 gives " 9", 12 gives "12".
    return v < 10 ? " " + std::to_string(v) : pad2(v);
}

// The zone's name without its frame: "ШС05", "АСПТ01", "ПРИБОР" or "?".
std::string zoneName(std::uint8_t zoneCode) {
    // Zones are shown counted from 1: code 4 gives "ШС05", code 16 gives "АСПТ01", code 31 gives
    // "АСПТ16".
    if (zoneCode < FirstAspt) {
        return "ШС" + pad2(static_cast<std::uint8_t>(zoneCode + 1));
    }
    if (zoneCode < PanelZone) {
        return "АСПТ" + pad2(static_cast<std::uint8_t>(zoneCode - FirstAspt + 1));
    }
    return zoneCode == PanelZone ? "ПРИБОР" : "?";
}

// Blanks that follow the zone name in the file, keeping the zone 9 characters wide.
int zoneFileFill(std::uint8_t zoneCode) {
    // Counted in characters with the leading ':': "ШС05" is 4 plus 4 blanks, "АСПТ01" and "ПРИБОР"
    // are 6 plus 2, and "?" is 1 plus 7, so each zone is 9.
    if (zoneCode < FirstAspt) {
        return 4;
    }
    if (zoneCode < PanelZone) {
        return 2;
    }
    return zoneCode == PanelZone ? 2 : 7;
}

} // namespace

// Byte order of a record: zone, from-state, to-state, hour, minute, second, day, month, year.
ArchiveRecord ArchiveRecord::FromBytes(std::span<const std::uint8_t, Size> b) {
    return ArchiveRecord{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8]};
}

std::string EventText(std::uint8_t code) {
    // A linear search over the 34 entries; the first entry whose code matches wins.
    const auto* it = std::find_if(EventTexts.begin(), EventTexts.end(),
                                  [code](const auto& e) { return e.first == code; });
    if (it != EventTexts.end()) {
        return std::string(it->second);
    }
    return "?? (0x" + link::ByteToHex(code) + ")        ";
}

std::string ZoneGridText(std::uint8_t zoneCode) {
    const std::string text = " :" + zoneName(zoneCode);
    // A code above the panel gives " :?", and the three blanks make it as wide as a loop's "
    // :ШС05", 6 characters.
    return zoneCode > PanelZone ? text + "   " : text;
}

std::string ZoneFileText(std::uint8_t zoneCode) {
    return ":" + zoneName(zoneCode) +
           std::string(static_cast<std::size_t>(zoneFileFill(zoneCode)), ' ');
}

std::string TimeText(const ArchiveRecord& r) {
    return blankPadded(r.hour) + ":" + pad2(r.minute) + ":" + pad2(r.second);
}

std::string DateText(const ArchiveRecord& r) {
    return blankPadded(r.day) + "." + pad2(r.month) + ".20" + pad2(r.year);
}

std::array<std::string, 7> GridRowCells(const ArchiveRecord& r, std::uint16_t number) {
    // The number is zero-filled to 4 digits, 7 gives "0007". Cell 3 is a fixed arrow between the
    // from-text and the to-text.
    return {link::FormatZeroPadded(number, 4),
            ZoneGridText(r.ZoneCode),
            "  " + EventText(r.FromCode),
            "-->",
            "  " + EventText(r.ToCode),
            TimeText(r),
            DateText(r)};
}

void FillGridRow(ui::Grid& grid, int row, const ArchiveRecord& r, std::uint16_t number) {
    const auto cells = GridRowCells(r, number);
    for (std::size_t c = 0; c < cells.size(); ++c) {
        grid.setCell(static_cast<int>(c), row, cells[c]);
    }
}

std::string FileLine(const ArchiveRecord& r, std::int32_t number) {
    // The widths add up to FileLineWidth: 4 number, 4 blanks, 9 zone, 17 from, 5 arrow, 17 to, 2
    // blanks, 8 time, 4 blanks and 10 date make 80. The cast keeps the number modulo 65536.
    return link::FormatZeroPadded(static_cast<std::uint16_t>(number), 4) + "    " +
           ZoneFileText(r.ZoneCode) + EventText(r.FromCode) + " --> " + EventText(r.ToCode) + "  " +
           TimeText(r) + "    " + DateText(r);
}

std::array<std::string, 4> FileHeader(std::string_view longTime, std::string_view shortDate) {
    // The second and fourth lines are a single blank. The runs of 47 and 8 blanks put the titles
    // ВРЕМЯ and ДАТА over the time and date columns of the record lines.
    return {"АРХИВ ПРИБОРА <ТАРЕМ-16И>;         ДАТА СНЯТИЯ ДАННЫХ  -> " + std::string(longTime) +
                "    " + std::string(shortDate),
            " ", "  №      ЗОНА" + std::string(47, ' ') + "ВРЕМЯ" + std::string(8, ' ') + "ДАТА",
            " "};
}

} // namespace tarem::archive
