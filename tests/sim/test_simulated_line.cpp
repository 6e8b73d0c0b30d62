#include "sim/modbus_frames.h"
#include "support/recorded_read.h"

#include "sim/simulated_line.h"
#include "ui/virtual_event_loop.h"

#include <gtest/gtest.h>

using tarem::sim::PanelSimulator;
using tarem::sim::SimulatedLine;
using namespace tarem::test;
using Bytes = std::vector<std::uint8_t>;
using Fault = SimulatedLine::Fault;

namespace {

using Read = tarem::test::RecordedRead;

// Records every completed read with the time it was delivered.
struct Reads final : tarem::link::SerialPort::Receiver {
    explicit Reads(tarem::ui::EventLoop& l) : loop(l) {}
    std::size_t readLength() const override { return length; }
    void onReadComplete(const tarem::link::CompletedRead& read) override {
        all.push_back({loop.nowMs(), Bytes(read.bytes.begin(), read.bytes.end()), read.stale,
                       read.echoMismatch});
    }
    bool answerComplete(std::span<const std::uint8_t> bytes) const override {
        asked.emplace_back(bytes.begin(), bytes.end());
        return bytes.size() == completeAt;
    }
    tarem::ui::EventLoop& loop;
    std::size_t length = 20;
    std::vector<Read> all;
    // Fast framing: the read is a complete answer once it holds this many bytes.
    std::size_t completeAt = 0;
    mutable std::vector<Bytes> asked;
};

struct LineFixture {
    LineFixture() {
        line.setReceiver(&reads);
        line.open();
    }
    tarem::ui::VirtualEventLoop loop;
    PanelSimulator panel;
    SimulatedLine line{loop, panel};
    Reads reads{loop};
};

const Bytes DisarmLoop5 = writeFrame(247, 34, 0xAA64);
constexpr std::uint16_t Loop5 = 7;

} // namespace

TEST(SimulatedLine, EchoArrivesAfterBothLineTimesTheTurnaroundAndTheSilence) {
    struct Case {
        std::uint32_t baud;
        std::int64_t eightBytesMs; // 80 bits, rounded up
    };
    for (const Case c : {Case{1200, 67}, Case{9600, 9}, Case{57600, 2}}) {
        LineFixture f;
        f.panel.setBaudRate(c.baud);
        f.line.setBaudRate(c.baud);
        f.loop.advance(100);
        ASSERT_TRUE(f.line.write(DisarmLoop5));
        const std::int64_t due = 100 + c.eightBytesMs + 5 + c.eightBytesMs + 200;
        f.loop.advance(due - 100 - 1);
        EXPECT_TRUE(f.reads.all.empty()) << c.baud;
        f.loop.advance(1);
        EXPECT_EQ(f.reads.all, (std::vector<Read>{{due, DisarmLoop5}})) << c.baud;
        ASSERT_EQ(f.line.requests().size(), 1U);
        EXPECT_EQ(f.line.requests()[0].timeMs, 100);
        EXPECT_EQ(f.line.requests()[0].bytes, DisarmLoop5);
        EXPECT_EQ(f.line.requests()[0].baud, c.baud);
        EXPECT_EQ(f.panel.reg(Loop5), 129);
    }
}

TEST(SimulatedLine, ReadEndsAtTheReadLengthAndTheRestFollowsAfterSilence) {
    LineFixture f;
    f.reads.length = 5;
    f.line.write(DisarmLoop5);
    f.loop.advance(1000);
    const Bytes head(DisarmLoop5.begin(), DisarmLoop5.begin() + 5);
    const Bytes tail(DisarmLoop5.begin() + 5, DisarmLoop5.end());
    // Answer from 14 ms; its fifth byte is in at 14 + 6, its last at 14 + 9.
    EXPECT_EQ(f.reads.all, (std::vector<Read>{{20, head}, {223, tail}}));
}

TEST(SimulatedLine, BaudMismatchGarblesTheRequest) {
    LineFixture f;
    f.line.setBaudRate(19200);
    EXPECT_TRUE(f.line.write(DisarmLoop5));
    f.loop.advance(1000);
    EXPECT_TRUE(f.reads.all.empty());
    EXPECT_EQ(f.panel.reg(Loop5), 3);
    EXPECT_EQ(f.line.requests().at(0).baud, 19200U);
}

TEST(SimulatedLine, BaudChangeIsEchoedAtTheOldRate) {
    LineFixture f;
    const Bytes toBaud19200 = writeFrame(247, 2, 6);
    f.line.write(toBaud19200);
    f.loop.advance(1000);
    EXPECT_EQ(f.reads.all, (std::vector<Read>{{223, toBaud19200}}));

    f.line.write(DisarmLoop5);
    f.loop.advance(1000);
    EXPECT_EQ(f.reads.all.size(), 1U);
    f.line.setBaudRate(19200);
    f.line.write(DisarmLoop5);
    f.loop.advance(1000);
    ASSERT_EQ(f.reads.all.size(), 2U);
    EXPECT_EQ(f.reads.all[1].bytes, DisarmLoop5);
}

TEST(SimulatedLine, EachFaultChangesTheNextAnswer) {
    Bytes badCrc = DisarmLoop5;
    badCrc.back() ^= 0xFF;
    Bytes stray{0x00, 0xFF, 0x3C};
    stray.insert(stray.end(), DisarmLoop5.begin(), DisarmLoop5.end());
    const Bytes head(DisarmLoop5.begin(), DisarmLoop5.begin() + 4);
    const Bytes tail(DisarmLoop5.begin() + 4, DisarmLoop5.end());
    struct Case {
        const char* what;
        Fault fault;
        std::vector<Read> reads; // the request ends at 9 ms, the answer starts at 14 ms
        std::uint16_t loop5;
    };
    const std::vector<Case> cases{
        {"no answer", Fault::NoAnswer, {}, 3},
        {"stray bytes", Fault::StrayLeadingBytes, {{14 + 12 + 200, stray}}, 129},
        {"bad CRC", Fault::BadCrc, {{14 + 9 + 200, badCrc}}, 129},
        {"split", Fault::SplitAnswer, {{14 + 5 + 200, head}, {14 + 9 + 250 + 200, tail}}, 129},
        {"late", Fault::LateAnswer, {{9 + 4000 + 9 + 200, DisarmLoop5}}, 129},
        {"exception", Fault::ExceptionAnswer, {{14 + 6 + 200, exceptionFrame(247, 6, 2)}}, 3},
    };
    for (const Case& c : cases) {
        LineFixture f;
        f.line.queueFault(c.fault);
        f.line.write(DisarmLoop5);
        f.loop.advance(5000);
        EXPECT_EQ(f.reads.all, c.reads) << c.what;
        EXPECT_EQ(f.panel.reg(Loop5), c.loop5) << c.what;
    }
}

TEST(SimulatedLine, QueuedFaultsAndAnswersApplyToOneRequestEach) {
    LineFixture f;
    f.line.queueFault(Fault::NoAnswer);
    f.line.queueFault(Fault::NoAnswer);
    for (int i = 0; i < 3; ++i) {
        f.line.write(DisarmLoop5);
        f.loop.advance(1000);
    }
    ASSERT_EQ(f.reads.all.size(), 1U);
    EXPECT_EQ(f.reads.all[0].timeMs, 2000 + 223);

    const Bytes scripted = crcAppended({247, 0x03, 0x3E});
    f.line.queueAnswer(scripted);
    f.line.write(writeFrame(247, 34, 0x5564)); // arm loop 5: not seen by the panel
    f.loop.advance(1000);
    f.line.write(readFrame(247, Loop5, 1));
    f.loop.advance(1000);
    ASSERT_EQ(f.reads.all.size(), 3U);
    EXPECT_EQ(f.reads.all[1].bytes, scripted);
    EXPECT_EQ(f.reads.all[2].bytes, crcAppended({247, 0x03, 0x02, 0x00, 129}));
}

TEST(SimulatedLine, ClosedPortReadsNothingAndTakesNoWrites) {
    LineFixture f;
    f.line.write(DisarmLoop5);
    f.loop.advance(18); // half of the answer is on the line
    f.line.close();
    f.loop.advance(1000);
    EXPECT_TRUE(f.reads.all.empty());
    EXPECT_FALSE(f.line.write(DisarmLoop5));
    EXPECT_EQ(f.line.requests().size(), 1U);

    f.line.setFailOpen(true);
    EXPECT_FALSE(f.line.open());
    EXPECT_FALSE(f.line.isOpen());
    EXPECT_FALSE(f.line.errorString().empty());
}

// An answer that came too late for its exchange is still read whole when the next request
// empties the input: the read had begun, and only bytes no read has taken are purged.
TEST(SimulatedLine, ClearInputSparesAReadThatHasBegun) {
    LineFixture f;
    f.line.write(DisarmLoop5);
    f.loop.advance(23); // the whole echo is in, the silence not yet over
    EXPECT_TRUE(f.line.readBegun());
    EXPECT_TRUE(f.line.clearInput());
    f.loop.advance(1000);
    ASSERT_EQ(f.reads.all.size(), 1U);
    EXPECT_EQ(f.reads.all[0].bytes, DisarmLoop5);
    EXPECT_FALSE(f.line.readBegun());
}

// A read of two bytes completes at once; a third byte then waits for its own silence,
// unless it is taken first. Taken, it is gone: no later read brings it.
TEST(SimulatedLine, BytesBeyondACompletedReadCanBeTakenAtOnce) {
    LineFixture f;
    f.reads.length = 2;
    f.line.queueAnswer({0x07, 0xA5, 0x00});
    f.line.write(DisarmLoop5);
    f.loop.advance(20);
    ASSERT_EQ(f.reads.all.size(), 1U);
    EXPECT_EQ(f.reads.all[0].bytes, (Bytes{0x07, 0xA5}));
    EXPECT_EQ(f.line.takeWaitingBytes(), Bytes{0x00});
    f.loop.advance(1000);
    EXPECT_EQ(f.reads.all.size(), 1U);
    EXPECT_TRUE(f.line.takeWaitingBytes().empty());
}

// With fast framing the port asks the receiver after every byte and hands the read over at
// the byte that completes it; the rest of the answer forms the next read, ended by its
// silence. Without it the receiver is never asked and the read waits for the silence.
TEST(SimulatedLine, FastFramingHandsOverAReadAsSoonAsTheReceiverCallsItComplete) {
    const Bytes head(DisarmLoop5.begin(), DisarmLoop5.begin() + 6);
    const Bytes tail(DisarmLoop5.begin() + 6, DisarmLoop5.end());
    struct Case {
        bool fast;
        std::size_t completeAt;
        std::vector<Read> reads; // the answer's bytes come at 16, 17, 18, 19, 20 ... 23 ms
        std::size_t asked;
    };
    const std::vector<Case> cases{
        {false, 8, {{223, DisarmLoop5}}, 0},
        {true, 8, {{23, DisarmLoop5}}, 8},
        {true, 6, {{21, head}, {223, tail}}, 8},
        {true, 0, {{223, DisarmLoop5}}, 8},
    };
    for (const Case& c : cases) {
        LineFixture f;
        f.line.setFastFrames(c.fast);
        f.reads.completeAt = c.completeAt;
        f.line.write(DisarmLoop5);
        f.loop.advance(1000);
        EXPECT_EQ(f.reads.all, c.reads) << c.fast << " " << c.completeAt;
        EXPECT_EQ(f.reads.asked.size(), c.asked) << c.fast << " " << c.completeAt;
    }
}

// The port learns of every request written: an answer that came too late for its exchange
// and still waits for its silence is handed over, stale, the moment the next request goes.
TEST(SimulatedLine, ALateAnswerIsStaleOnceTheNextRequestIsWritten) {
    LineFixture f;
    f.line.queueFault(Fault::LateAnswer);
    f.line.write(DisarmLoop5);
    f.loop.advance(9 + 4000 + 9 + 50); // all of it is in, its silence not yet over
    const Bytes read = readFrame(247, Loop5, 1);
    f.line.write(read);
    EXPECT_EQ(f.reads.all, (std::vector<Read>{{4068, DisarmLoop5, true}}));
    f.loop.advance(1000);
    ASSERT_EQ(f.reads.all.size(), 2U);
    EXPECT_EQ(f.reads.all[1], (Read{4068 + 222, crcAppended({247, 0x03, 0x02, 0x00, 129})}));
}

// With echo on the line, the request comes back byte by byte while it is sent (at 9600
// baud its bytes are in at 2, 3, ... 9 ms), before the panel's answer (16 ... 22 ms). The
// port takes it off when set for local echo; a port set for it on a line without echo
// takes the answer for a wrong echo.
TEST(SimulatedLine, AnEchoComesBackWhileTheRequestIsSent) {
    const Bytes request = readFrame(247, Loop5, 1);
    const Bytes answer = crcAppended({247, 0x03, 0x02, 0x00, 3});
    Bytes both = request;
    both.insert(both.end(), answer.begin(), answer.end());
    struct Case {
        bool lineEcho;
        bool portEcho;
        std::vector<Read> reads;
    };
    const std::vector<Case> cases{
        {false, false, {{222, answer}}},
        {true, true, {{222, answer}}},
        {true, false, {{222, both}}},
        {false, true, {{222, answer, false, true}}},
    };
    for (const Case& c : cases) {
        LineFixture f;
        f.line.setEcho(c.lineEcho);
        f.line.setLocalEcho(c.portEcho);
        f.line.write(request);
        f.loop.advance(1000);
        EXPECT_EQ(f.reads.all, c.reads) << c.lineEcho << " " << c.portEcho;
    }

    LineFixture f;
    f.reads.length = 1;
    f.line.setEcho(true);
    f.line.write(request);
    f.loop.advance(1000);
    std::vector<std::int64_t> times;
    for (const Read& r : f.reads.all) {
        times.push_back(r.timeMs);
    }
    EXPECT_EQ(times,
              (std::vector<std::int64_t>{2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 20, 21, 22}));
}

// A collision garbles one byte of the request on the line: the panel hears a bad frame and
// does nothing, and the port gets the garbled echo, flagged. The next request is clean.
TEST(SimulatedLine, AnEchoCollisionGarblesOneRequest) {
    LineFixture f;
    f.line.setEcho(true);
    f.line.setLocalEcho(true);
    f.line.queueFault(Fault::EchoCollision);
    f.line.write(DisarmLoop5);
    f.loop.advance(1000);
    Bytes garbled = DisarmLoop5;
    garbled[f.line.collisionAt] ^= 0xFF;
    EXPECT_EQ(f.reads.all, (std::vector<Read>{{9 + 200, garbled, false, true}}));
    EXPECT_EQ(f.panel.reg(Loop5), 3);

    f.line.write(DisarmLoop5);
    f.loop.advance(1000);
    EXPECT_EQ(f.reads.all.back(), (Read{1000 + 223, DisarmLoop5}));
    EXPECT_EQ(f.panel.reg(Loop5), 129);
}
