// Fast framing: an answer that is complete ends its read at its last byte instead of after
// 200 ms of silence; everything the window shows and writes stays the same.

#include "archive_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace tarem::test {
namespace {

using Fault = sim::SimulatedLine::Fault;

// What one run left behind: every request with its time, the traffic log, the file, and
// how long it took.
struct Record {
    std::vector<sim::SimulatedLine::Request> requests;
    std::vector<std::string> log;
    std::string file;
    std::int64_t durationMs = 0;
};

std::vector<std::int64_t> times(const Record& r) {
    std::vector<std::int64_t> result;
    for (const auto& q : r.requests) {
        result.push_back(q.timeMs);
    }
    return result;
}

std::vector<std::vector<std::uint8_t>> frames(const Record& r) {
    std::vector<std::vector<std::uint8_t>> result;
    for (const auto& q : r.requests) {
        result.push_back(q.bytes);
    }
    return result;
}

Record download(bool fast) {
    ArchiveWindow w;
    w.line.setFastFrames(fast);
    w.fillRing(9000, 9100, 1500);
    const std::int64_t start = w.loop.nowMs();
    w.startDownload();
    EXPECT_TRUE(w.runToIdle());
    return {w.line.requests(), w.log(), w.fileBytes(), w.loop.nowMs() - start};
}

TEST(FastFrames, DownloadOf1500RecordsIsOver1Point7TimesFasterWithTheSameFile) {
    const Record slow = download(false);
    const Record fast = download(true);
    EXPECT_TRUE(slow.file == ArchiveWindow{}.expectedFile(ArchiveWindow::addresses(9100, 1500)))
        << "the file differs";
    EXPECT_TRUE(fast.file == slow.file) << "the files differ";
    EXPECT_EQ(frames(fast), frames(slow));
    EXPECT_EQ(fast.log, slow.log);
    ASSERT_EQ(slow.requests.size(), 76U);
    // Each exchange is shorter by the 200 ms of silence, and by nothing else.
    for (std::size_t i = 0; i < slow.requests.size(); ++i) {
        EXPECT_EQ(slow.requests[i].timeMs - fast.requests[i].timeMs,
                  200 * static_cast<std::int64_t>(i))
            << i;
    }
    EXPECT_GE(static_cast<double>(slow.durationMs), 1.7 * static_cast<double>(fast.durationMs))
        << slow.durationMs << " ms against " << fast.durationMs << " ms";
}

// A status read with this fault on its answer, from the click until the link is idle.
Record statusRead(bool fast, std::optional<Fault> fault) {
    ArchiveWindow w;
    w.line.setFastFrames(fast);
    if (fault) {
        w.line.queueFault(*fault);
    }
    w.form.status.BUTT_A1.click();
    EXPECT_TRUE(w.runToIdle(10000));
    return {w.line.requests(), w.log(), {}, w.loop.nowMs()};
}

// An answer that is not complete when its bytes have come (stray bytes before it, a bad CRC,
// a pause in it), or no answer at all, runs exactly as without fast framing: the same
// requests at the same times, the same log, the same end. A complete answer, the panel's
// exception answer included, ends 200 ms sooner with the same log.
TEST(FastFrames, OnlyACompleteAnswerEndsSoonerAndTheLogIsAlwaysTheSame) {
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        std::int64_t sooner;
    };
    const std::vector<Case> cases{
        {"answer", std::nullopt, 200},
        {"exception answer", Fault::ExceptionAnswer, 200},
        {"late answer", Fault::LateAnswer, 0}, // after the time-out: no read is awaited
        {"stray bytes", Fault::StrayLeadingBytes, 0},
        {"bad CRC", Fault::BadCrc, 0},
        {"split answer", Fault::SplitAnswer, 0},
        {"no answer", Fault::NoAnswer, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Record slow = statusRead(false, c.fault);
        const Record fast = statusRead(true, c.fault);
        EXPECT_EQ(frames(fast), frames(slow));
        EXPECT_EQ(times(fast), times(slow));
        EXPECT_EQ(fast.log, slow.log);
        EXPECT_EQ(slow.durationMs - fast.durationMs, c.sooner);
    }
}

// A panel that sends every block a second time, the copy beginning at any moment after
// the block: a block is never written twice nor lost. The download writes the whole
// archive, or does not end as completed.
TEST(FastFrames, ABlockSentTwiceIsNeverWrittenTwice) {
    // A block of 20 records: 185 bytes, 193 ms at 9600 baud.
    const std::int64_t block = sim::SimulatedLine::lineTimeMs(185, 9600);
    for (const int turnaround : {5, 250}) {
        for (const std::int64_t apart :
             {std::int64_t{100}, block + 3, block + 8, block + 20, block + 100, block + 300}) {
            SCOPED_TRACE("turnaround " + std::to_string(turnaround) + " ms, copies " +
                         std::to_string(apart) + " ms apart");
            ArchiveWindow w;
            w.line.setFastFrames(true);
            w.line.turnaroundMs = turnaround;
            w.line.duplicateDelayMs = static_cast<int>(apart);
            w.fillRing(9000, 9100, 200);
            w.line.queueFault(Fault::None); // the pointers
            for (int i = 0; i < 10; ++i) {
                w.line.queueFault(Fault::DuplicateAnswer);
            }
            w.startDownload();
            ASSERT_TRUE(w.runToIdle());
            const auto end = w.form.link.LastEnd();
            ASSERT_TRUE(end.has_value());
            if (end->second == link::EndCause::Completed) {
                EXPECT_TRUE(w.fileBytes() == w.expectedFile(ArchiveWindow::addresses(9100, 200)))
                    << "the file differs";
            }
        }
    }
}

} // namespace
} // namespace tarem::test
