/*
 * Builds the lines a download of the sample archive should write, by filling a local panel
 * simulator and walking its record ring from the record register 9693 names, and splits a written
 * file into CR LF lines so tests can compare the two.
 */
#include "e2e/sample_archive_lines.h"

#include "archive/event_texts.h"
#include "archive/windows1251.h"
#include "sim/sample_archive.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace tarem::test {

namespace {
constexpr std::uint16_t FirstRecord = 8192;
constexpr std::uint16_t LastRecord = 9691;
// Records 8192 to 9691 inclusive: 1500 in the ring.
constexpr int RingRecords = LastRecord - FirstRecord + 1;
} // namespace

std::vector<std::string> sampleArchiveLines(int records, const sim::DateTime& first) {
    sim::PanelSimulator local;
    sim::fillSampleArchive(local, records, first);
    // The walk must end on this record; the check after the loop holds it to that.
    const std::uint16_t newest = local.reg(9692);
    std::uint16_t at = local.reg(9693);
    std::vector<std::string> lines;
    // A larger archive than the ring yields only 1500 lines, e.g. 2000 records give 1500.
    const int count = std::min(records, RingRecords);
    for (int number = 1; number <= count; ++number) {
        const auto& r = local.record(at);
        lines.push_back(archive::ToWindows1251(archive::FileLine(
            archive::ArchiveRecord::FromBytes(std::span<const std::uint8_t, 9>(r)), number)));
        // After record 9691 the walk wraps to 8192.
        at = at == LastRecord ? FirstRecord : static_cast<std::uint16_t>(at + 1);
    }
    // Steps back over the last advance, undoing a wrap: at 8192 the last record read was 9691.
    EXPECT_EQ(at == FirstRecord ? LastRecord : at - 1, newest);
    return lines;
}

std::vector<std::string> crlfLines(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) {
        return {}; // not made yet: a download creates it when the panel has answered
    }
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
    const QByteArray data = file.readAll();
    std::vector<std::string> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype end = data.indexOf("\r\n", start);
        EXPECT_NE(end, -1) << "a line without its CR LF at byte " << start;
        if (end == -1) {
            break;
        }
        lines.push_back(data.mid(start, end - start).toStdString());
        start = end + 2;
    }
    return lines;
}

} // namespace tarem::test
