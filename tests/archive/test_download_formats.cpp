// The download written as CSV or JSON instead of the window's text file.

#include "archive/record_format.h"
#include "archive_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tarem::test {
namespace {

using ::testing::ElementsAre;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> splitLines(const std::string& bytes, char end) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at = bytes.find(end); at != std::string::npos; at = bytes.find(end, from)) {
        lines.push_back(bytes.substr(from, at - from));
        from = at + 1;
    }
    EXPECT_EQ(from, bytes.size()) << "the last line has its end";
    return lines;
}

// The fields of one CSV row as RFC 4180 reads them.
std::vector<std::string> csvFields(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// Records with every kind of zone, a code without a text, the blank event, and times and
// dates below 10 that the grid pads with a blank.
const std::vector<sim::PanelSimulator::Record> Events{
    {4, 3, 5, 9, 5, 7, 3, 12, 24},           {16, 0x81, 0x84, 10, 0, 0, 15, 1, 25},
    {32, 0x5B, 0xFF, 23, 59, 59, 31, 1, 25}, {40, 0x07, 0x52, 0, 0, 1, 1, 2, 25},
    {15, 0x00, 0x83, 12, 30, 0, 28, 2, 25},
};

// Each record's texts as the window's grid shows them after "last 20", oldest first:
// zone, from, to, time, date, padding trimmed.
std::vector<std::vector<std::string>> gridTexts(ArchiveWindow& w) {
    w.page.File_ButtB.click();
    EXPECT_TRUE(w.runToIdle());
    std::vector<std::vector<std::string>> rows;
    for (int row = static_cast<int>(Events.size()); row >= 1; --row) {
        std::vector<std::string> texts;
        for (const int column : {1, 2, 4, 5, 6}) {
            texts.push_back(trimmed(w.page.FileGrid.cell(column, row)));
        }
        rows.push_back(texts);
    }
    return rows;
}

// The file of each form holds, record by record, exactly the texts the grid shows; the text
// form is the window's file, byte for byte.
TEST(DownloadFormats, CsvAndJsonHoldTheGridsTextsAndTextStaysTheWindowsFile) {
    ArchiveWindow w;
    for (const auto& e : Events) {
        w.panel.addEvent(e);
    }
    const auto grid = gridTexts(w);
    ASSERT_EQ(grid[0],
              (std::vector<std::string>{":ШС05", "НОРМА", "ПОЖАР", "9:05:07", "3.12.2024"}));
    ASSERT_EQ(grid[2][2], "") << "the blank event";

    std::map<archive::RecordFormat, std::string> files;
    for (const auto format :
         {archive::RecordFormat::Text, archive::RecordFormat::Csv, archive::RecordFormat::Json}) {
        w.page.FileFormat = format;
        w.startDownload();
        ASSERT_TRUE(w.runToIdle());
        EXPECT_THAT(w.log(), ElementsAre("   : чтение архива событий...", "   : ОК."));
        EXPECT_EQ(w.files.openFiles, 0);
        files[format] = w.fileBytes();
    }

    std::string text;
    for (const auto& line : archive::FileHeader("9:05:07", "03.12.2024")) {
        text += archive::ToWindows1251(line) + "\r\n";
    }
    for (std::size_t i = 0; i < Events.size(); ++i) {
        text += archive::ToWindows1251(archive::FileLine(
                    archive::ArchiveRecord::FromBytes(std::span<const std::uint8_t, 9>(Events[i])),
                    static_cast<std::int32_t>(i + 1))) +
                "\r\n";
    }
    EXPECT_EQ(files[archive::RecordFormat::Text], text);

    const auto csv = splitLines(files[archive::RecordFormat::Csv], '\n');
    ASSERT_EQ(csv.size(), Events.size() + 1);
    EXPECT_EQ(csv[0], "number,zone,from,to,time,date");
    std::string json = "[";
    for (std::size_t i = 0; i < Events.size(); ++i) {
        SCOPED_TRACE(i);
        std::vector<std::string> expected{std::to_string(i + 1)};
        expected.insert(expected.end(), grid[i].begin(), grid[i].end());
        EXPECT_EQ(csvFields(csv[i + 1]), expected);

        json += std::string(i == 0 ? "\n" : ",\n") + "{\"number\":" + std::to_string(i + 1) +
                ",\"zone\":\"" + grid[i][0] + "\",\"from\":\"" + grid[i][1] + "\",\"to\":\"" +
                grid[i][2] + "\",\"time\":\"" + grid[i][3] + "\",\"date\":\"" + grid[i][4] + "\"}";
    }
    EXPECT_EQ(files[archive::RecordFormat::Json], json + "\n]\n");
}

// A stopped JSON download is still one whole document holding every record read so far.
TEST(DownloadFormats, StoppedJsonDownloadIsAWholeArrayOfTheRecordsRead) {
    ArchiveWindow w;
    w.fillRing(8291, 8192, 100);
    w.page.FileFormat = archive::RecordFormat::Json;
    w.startDownload();
    ASSERT_TRUE(w.runUntil([&] { return w.page.FileRecordNumber > 40; }));
    w.page.File_ButtA.click();
    ASSERT_TRUE(w.runToIdle());
    EXPECT_THAT(w.log(), ElementsAre("   : ОК. ЗАКАЧКА АРХИВА ОСТАНОВЛЕНА."));
    EXPECT_EQ(w.files.openFiles, 0);

    const auto lines = splitLines(w.fileBytes(), '\n');
    const auto written = static_cast<std::size_t>(w.page.FileRecordNumber - 1);
    ASSERT_EQ(lines.size(), written + 2);
    EXPECT_EQ(lines.front(), "[");
    EXPECT_EQ(lines.back(), "]");
    for (std::size_t i = 1; i <= written; ++i) {
        const std::string object = std::string("{\"number\":") + std::to_string(i) + ",";
        EXPECT_EQ(lines[i].substr(0, object.size()), object);
        EXPECT_EQ(lines[i].back(), i == written ? '}' : ',');
    }
}

// Quoting is needed by no text the panel gives today; a field that holds a comma, a quote
// or a line end must still come back whole.
TEST(DownloadFormats, FieldsAreQuotedAsCsvAndJsonReadersExpect) {
    const struct {
        std::string_view text;
        std::string_view csv;
        std::string_view json;
    } cases[] = {
        {"НОРМА", "НОРМА", "\"НОРМА\""},
        {"", "", "\"\""},
        {"СЕТЬ, НОРМА", "\"СЕТЬ, НОРМА\"", "\"СЕТЬ, НОРМА\""},
        {"ШС \"5\"", "\"ШС \"\"5\"\"\"", "\"ШС \\\"5\\\"\""},
        {"a\r\nb\\", "\"a\r\nb\\\"", "\"a\\u000d\\u000ab\\\\\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(archive::CsvField(c.text), c.csv) << c.text;
        EXPECT_EQ(csvFields(archive::CsvField(c.text)),
                  (std::vector<std::string>{std::string(c.text)}))
            << c.text;
        EXPECT_EQ(archive::JsonString(c.text), c.json) << c.text;
    }
}

} // namespace
} // namespace tarem::test
