/*
 * Writes a download in one of three forms through one interface: head once, then record for each
 * record with its running index, then tail. The text form reuses FileHeader and FileLine, turns
 * each line into Windows-1251 and ends it with CR LF. CSV and JSON take their texts from the
 * grid's cells with the padding trimmed, so they show what the window shows. FormatterFor hands
 * out one shared instance of each form.
 */
#include "archive/record_format.h"

#include "archive/windows1251.h"
#include "ui/trimmed.h"

#include <array>

namespace tarem::archive {

namespace {

// The column names of the CSV header row and the keys of the JSON objects, in order.
constexpr std::array<std::string_view, 6> Columns{"number", "zone", "from", "to", "time", "date"};

// The texts of a record's columns after the number: the grid's cells without the arrow,
// trimmed of their padding.
std::array<std::string, 5> textColumns(const ArchiveRecord& r) {
    // The number passed is 0 because cell 0 is not used here. Cell 3, the arrow, is skipped.
    const auto cells = GridRowCells(r, 0);
    return {std::string(ui::Trimmed(cells[1])), std::string(ui::Trimmed(cells[2])),
            std::string(ui::Trimmed(cells[4])), std::string(ui::Trimmed(cells[5])),
            std::string(ui::Trimmed(cells[6]))};
}

class TextFormatter final : public RecordFormatter {
public:
    std::string head(std::string_view longTime, std::string_view shortDate) const override {
        std::string bytes;
        for (const std::string& line : FileHeader(longTime, shortDate)) {
            // Each header line is converted on its own and gets its own CR LF.
            bytes += ToWindows1251(line) + "\r\n";
        }
        return bytes;
    }
    std::string record(const ArchiveRecord& r, std::int32_t number, std::int32_t) const override {
        // The index is not needed: each line of the text form stands alone.
        return ToWindows1251(FileLine(r, number)) + "\r\n";
    }
    std::string tail() const override { return {}; }
};

class CsvFormatter final : public RecordFormatter {
public:
    std::string head(std::string_view, std::string_view) const override {
        std::string row;
        for (std::string_view column : Columns) {
            // Gives "number,zone,from,to,time,date": a comma before every name but the first.
            row += (row.empty() ? "" : ",") + std::string(column);
        }
        return row + "\n";
    }
    std::string record(const ArchiveRecord& r, std::int32_t number, std::int32_t) const override {
        // The number needs no quoting. Each text goes through CsvField, since a text may hold a
        // comma.
        std::string row = std::to_string(number);
        for (const std::string& text : textColumns(r)) {
            row += "," + CsvField(text);
        }
        return row + "\n";
    }
    std::string tail() const override { return {}; }
};

// "[", the records each on a line of its own, "]": the closing bracket is written when the
// file is closed, which every end of a download does, a stopped one included.
class JsonFormatter final : public RecordFormatter {
public:
    std::string head(std::string_view, std::string_view) const override { return "["; }
    std::string record(const ArchiveRecord& r, std::int32_t number,
                       std::int32_t index) const override {
        // Only the first object lacks the leading comma, so the output reads "[", "\n{...}",
        // ",\n{...}" and then the tail "\n]\n". With no records the file is "[\n]\n".
        std::string object = std::string(index == 0 ? "\n" : ",\n") + "{\"" +
                             std::string(Columns[0]) + "\":" + std::to_string(number);
        const auto texts = textColumns(r);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            object += ",\"" + std::string(Columns[i + 1]) + "\":" + JsonString(texts[i]);
        }
        return object + "}";
    }
    std::string tail() const override { return "\n]\n"; }
};

} // namespace

// The instances are built on first use and live to the program's end. A value that matches no case
// gets the text formatter.
const RecordFormatter& FormatterFor(RecordFormat format) {
    static const TextFormatter text;
    static const CsvFormatter csv;
    static const JsonFormatter json;
    switch (format) {
    case RecordFormat::Csv:
        return csv;
    case RecordFormat::Json:
        return json;
    case RecordFormat::Text:
        break;
    }
    return text;
}

std::string CsvField(std::string_view text) {
    // With no comma, quote or line end the field is returned unchanged. Otherwise a"b becomes
    // "a""b", quoted with its quote doubled.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        return std::string(text);
    }
    std::string field = "\"";
    for (const char c : text) {
        field += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return field + "\"";
}

std::string JsonString(std::string_view text) {
    static constexpr std::string_view Hex = "0123456789abcdef";
    std::string literal = "\"";
    for (const char c : text) {
        // The test is on the unsigned byte, so UTF-8 bytes of 0x80 and above, which are negative
        // where char is signed, are not caught by the check below 0x20 and pass through whole.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte < 0x20) {
            literal += "\\u00";
            literal += Hex[byte >> 4U];
            literal += Hex[byte & 0xFU];
        } else {
            literal += c;
        }
    }
    return literal + "\"";
}

} // namespace tarem::archive
