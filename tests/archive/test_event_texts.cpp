// The texts of archive records: event and zone texts, time and date, grid cells, the file
// line and the file header.

#include "archive/event_texts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace tarem::archive {
namespace {

// The number of characters (not bytes) of a UTF-8 text.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s) {
        // Bytes of the form 10xxxxxx are UTF-8 continuation bytes and are not counted, so each
        // Cyrillic letter counts once. Every width in these tests is a count of characters.
        n += (static_cast<unsigned char>(c) & 0xC0U) != 0x80U ? 1 : 0;
    }
    return n;
}

ArchiveRecord record(std::uint8_t zone, std::uint8_t from, std::uint8_t to, std::uint8_t h,
                     std::uint8_t m, std::uint8_t s, std::uint8_t day, std::uint8_t month,
                     std::uint8_t year) {
    // The year field is added to 2000 in DateText, as the cases below show: 24 gives 2024, 5 gives
    // 2005, 123 gives 20123 and 0 gives 2000.
    return ArchiveRecord{zone, from, to, h, m, s, day, month, year};
}

TEST(EventText, EveryCodeGivesSeventeenCharacters) {
    for (int code = 0; code <= 255; ++code) {
        // Every one of the 256 codes, named or not, must pad to the same width so that the file's
        // columns stay aligned.
        EXPECT_EQ(characters(EventText(static_cast<std::uint8_t>(code))), EventTextWidth) << code;
    }
}

TEST(EventText, NamedCodesAndTheQuestionMarkForms) {
    const struct {
        std::uint8_t code;
        const char* text;
    } cases[] = {
        {0x00, "? (0x00)         "}, {0x01, "КЗ               "}, {0x03, "НОРМА            "},
        {0x05, "ПОЖАР            "}, {0x07, "?? (0x07)        "}, {0x0B, "СБРОС ШС         "},
        {0x0C, "?? (0x0C)        "}, {0x5B, "СБРОС АРХИВА     "}, {0x5C, "?? (0x5C)        "},
        {0x5D, "НЕИСПР.ПлШС-1    "}, {0x61, "НЕИСПР.RTC       "}, {0x80, "?? (0x80)        "},
        {0x83, "ПОСТ. В ДЕЖ.РЕЖИМ"}, {0x87, "НЕВЗЯТИЕ         "}, {0x88, "?? (0x88)        "},
        {0xFE, "?? (0xFE)        "}, {0xFF, "                 "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventText(c.code), c.text) << int{c.code};
    }
}

TEST(ZoneText, GridAndFileForms) {
    const struct {
        std::uint8_t zone;
        const char* grid;
        const char* file;
    } cases[] = {
        {0, " :ШС01", ":ШС01    "},    {4, " :ШС05", ":ШС05    "},    {15, " :ШС16", ":ШС16    "},
        {16, " :АСПТ01", ":АСПТ01  "}, {31, " :АСПТ16", ":АСПТ16  "}, {32, " :ПРИБОР", ":ПРИБОР  "},
        {33, " :?   ", ":?       "},   {40, " :?   ", ":?       "},   {255, " :?   ", ":?       "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoneGridText(c.zone), c.grid) << int{c.zone};
        EXPECT_EQ(ZoneFileText(c.zone), c.file) << int{c.zone};
        // Zones 0–15 give ШС01–16, 16–31 give АСПТ01–16, 32 gives ПРИБОР and anything above that
        // gives "?". The file form is always 9 characters wide.
        EXPECT_EQ(characters(ZoneFileText(c.zone)), 9U) << int{c.zone};
    }
}

// Hour and day get a leading blank below 10. Values out of range, such as hour 100 or second 99,
// are printed as they come, with no check.
TEST(TimeAndDateText, BlankBeforeOneDigitAndFieldsAsTheyCome) {
    const struct {
        ArchiveRecord r;
        const char* time;
        const char* date;
    } cases[] = {
        {record(0, 0, 0, 9, 5, 7, 3, 12, 24), " 9:05:07", " 3.12.2024"},
        {record(0, 0, 0, 23, 59, 0, 31, 1, 5), "23:59:00", "31.01.2005"},
        {record(0, 0, 0, 0, 0, 0, 10, 10, 123), " 0:00:00", "10.10.20123"},
        {record(0, 0, 0, 100, 7, 99, 200, 0, 0), "100:07:99", "200.00.2000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeText(c.r), c.time);
        EXPECT_EQ(DateText(c.r), c.date);
    }
}

TEST(FileLine, RecordAsOneEightyCharacterLine) {
    const auto r = record(4, 3, 5, 9, 5, 7, 3, 12, 24);
    const std::string line = FileLine(r, 1);
    EXPECT_EQ(line, "0001    :ШС05    НОРМА             --> ПОЖАР              "
                    " 9:05:07     3.12.2024");
    EXPECT_EQ(characters(line), FileLineWidth);

    // Every zone and code form keeps the line 80 characters wide.
    for (const auto& other :
         {record(16, 0x0C, 0xFF, 23, 0, 0, 31, 1, 5), record(32, 0x83, 0, 0, 0, 0, 1, 1, 0),
          record(40, 7, 0x87, 12, 30, 30, 15, 6, 99)}) {
        EXPECT_EQ(characters(FileLine(other, 1500)), FileLineWidth) << FileLine(other, 1500);
    }
    // A five-digit number is printed whole, with the same four-blank gap after it, so such a line
    // is one character wider than FileLineWidth.
    EXPECT_THAT(FileLine(r, 12345), ::testing::StartsWith("12345    :ШС05"));
}

TEST(GridRow, CellsOfARecord) {
    // The number is zero-padded to four digits, and each event cell carries two leading blanks
    // before its 17-character text.
    EXPECT_THAT(GridRowCells(record(4, 3, 5, 9, 5, 7, 3, 12, 24), 99),
                ::testing::ElementsAre("0099", " :ШС05", "  НОРМА            ", "-->",
                                       "  ПОЖАР            ", " 9:05:07", " 3.12.2024"));
}

TEST(FileHeader, FourLinesWithTheSystemsTimeAndDate) {
    // The header copies the time and date strings it is given without reformatting them; the
    // second and fourth lines are a single blank.
    EXPECT_THAT(
        FileHeader("9:05:07", "03.12.2024"),
        ::testing::ElementsAre(
            "АРХИВ ПРИБОРА <ТАРЕМ-16И>;         ДАТА СНЯТИЯ ДАННЫХ  -> 9:05:07    03.12.2024", " ",
            "  №      ЗОНА                                               ВРЕМЯ        ДАТА", " "));
}

} // namespace
} // namespace tarem::archive
