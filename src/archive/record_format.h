#pragma once

#include "archive/event_texts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tarem::archive {

// The forms a download can take on disk.
enum class RecordFormat {
    Text, // the window's file: Windows-1251, fixed-width lines, CR LF
    Csv,  // UTF-8, a header row, then one row a record; RFC 4180 quoting, LF line ends
    Json, // UTF-8, an array of one object a record, one record a line
};

// The bytes of a download file, piece by piece as the records arrive, so that the file can
// be written block by block. The CSV and JSON forms carry, per record, its number in the
// file and the texts of the window's grid without their padding: zone, from, to, time, date.
class RecordFormatter {
public:
    virtual ~RecordFormatter() = default;
    // What opens the file, given the time and date of the download.
    virtual std::string head(std::string_view longTime, std::string_view shortDate) const = 0;
    // One record; `index` counts the records already written (0 for the first).
    virtual std::string record(const ArchiveRecord& r, std::int32_t number,
                               std::int32_t index) const = 0;
    // What closes the file, after however many records were written.
    virtual std::string tail() const = 0;
};

// The formatter of a form; each lives as long as the program.
const RecordFormatter& FormatterFor(RecordFormat format);

// A field as RFC 4180 writes it: quoted, with its quotes doubled, when it holds a comma, a
// quote or a line end; as it is otherwise.
std::string CsvField(std::string_view text);
// A JSON string literal of UTF-8 text, quotes included.
std::string JsonString(std::string_view text);

} // namespace tarem::archive
