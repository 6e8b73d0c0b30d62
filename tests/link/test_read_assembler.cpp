// The read assembler in virtual time: bytes arrive one a millisecond (about 9600 baud) or
// in one chunk (a real port's readyRead), requests are written, and every read handed to
// the receiver is checked with the time it was handed over and its flags.

#include "link/crc16.h"
#include "link/read_assembler.h"
#include "support/recorded_read.h"
#include "ui/virtual_event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace tarem::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

using Read = tarem::test::RecordedRead;

// A receiver like the link's: fast framing calls a read complete when it has the length
// of the answer awaited and a valid CRC.
struct Reads final : SerialPort::Receiver {
    explicit Reads(ui::EventLoop& l) : loop(l) {}
    std::size_t readLength() const override { return length; }
    void onReadComplete(const CompletedRead& read) override {
        all.push_back({loop.nowMs(), Bytes(read.bytes.begin(), read.bytes.end()), read.stale,
                       read.echoMismatch});
    }
    bool answerComplete(std::span<const std::uint8_t> bytes) const override {
        ++asked;
        const std::size_t n = bytes.size();
        return n == answerLength &&
               Crc16(bytes.first(n - 2)) == (bytes[n - 2] | (bytes[n - 1] << 8U));
    }
    ui::EventLoop& loop;
    std::size_t length = 20;
    std::size_t answerLength = 7;
    std::vector<Read> all;
    mutable std::size_t asked = 0;
};

enum class Kind {
    Line,   // the bytes arrive one a millisecond from atMs on
    Chunk,  // the bytes arrive together at atMs
    Write,  // a request is written at atMs
    Clear,  // the input is emptied at atMs, with these bytes held by the port unread
    Length, // the receiver's read length becomes bytes[0] at atMs (the next request's)
};

struct Step {
    std::int64_t atMs;
    Kind kind;
    Bytes bytes;
};

struct Case {
    const char* what;
    std::size_t length = 20;
    bool fast = false;
    bool echo = false;
    std::optional<std::size_t> asked = std::nullopt; // how often fast framing asked
    std::vector<bool> purges = {};                   // what each Clear returned
    std::vector<Step> steps;
    std::vector<Read> reads;
};

struct Assembly {
    Assembly() {
        input.setSilenceTimer(&silence);
        input.setReceiver(&reads);
    }
    ui::VirtualEventLoop loop;
    Reads reads{loop};
    ReadAssembler input;
    LoopSilenceTimer silence{loop, [this] { input.silenceEnded(); }};
    std::vector<bool> purges;

    void at(std::int64_t ms, std::function<void()> fn) {
        loop.schedule(static_cast<int>(ms - loop.nowMs()), std::move(fn));
    }
    void schedule(const Step& s) {
        switch (s.kind) {
        case Kind::Line:
            for (std::size_t i = 0; i < s.bytes.size(); ++i) {
                at(s.atMs + static_cast<std::int64_t>(i),
                   [this, b = s.bytes[i]] { input.bytesArrived(std::span(&b, 1)); });
            }
            break;
        case Kind::Chunk:
            at(s.atMs, [this, b = s.bytes] { input.bytesArrived(b); });
            break;
        case Kind::Write:
            at(s.atMs, [this, b = s.bytes] { input.requestWritten(b); });
            break;
        case Kind::Clear:
            at(s.atMs, [this, b = s.bytes] { purges.push_back(input.clearInput(b)); });
            break;
        case Kind::Length:
            at(s.atMs, [this, n = s.bytes.at(0)] { reads.length = n; });
            break;
        }
    }
};

void run(const Case& c) {
    SCOPED_TRACE(c.what);
    Assembly a;
    a.reads.length = c.length;
    a.input.setFastFrames(c.fast);
    a.input.setLocalEcho(c.echo);
    for (const Step& s : c.steps) {
        a.schedule(s);
    }
    a.loop.advance(2000);
    EXPECT_EQ(a.reads.all, c.reads);
    if (c.asked) {
        EXPECT_EQ(a.reads.asked, *c.asked);
    }
    EXPECT_EQ(a.purges, c.purges);
    EXPECT_FALSE(a.input.readBegun());
}

Bytes join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes part(const Bytes& b, std::size_t from, std::size_t to) {
    return {b.begin() + static_cast<std::ptrdiff_t>(from),
            b.begin() + static_cast<std::ptrdiff_t>(std::min(to, b.size()))};
}
Bytes altered(Bytes b, std::size_t at) {
    b[at] ^= 0xFFU;
    return b;
}

// Two requests to read one register, and their answers: 7 bytes each.
const Bytes R1 = WithCrc({247, 3, 0, 7, 0, 1});
const Bytes R2 = WithCrc({247, 3, 0, 8, 0, 1});
const Bytes A = WithCrc({247, 3, 2, 0x00, 0x81});
const Bytes B = WithCrc({247, 3, 2, 0x00, 0x03});
const Bytes Stray{0x00, 0xFF, 0x3C};

TEST(ReadAssembler, EndsAReadByItsLengthItsSilenceOrFastFraming) {
    const Bytes badCrc = altered(A, 6);
    const std::vector<Case> cases{
        {.what = "200 ms of silence after the last byte; fast framing off asks nothing",
         .asked = 0,
         .steps = {{10, Kind::Line, A}},
         .reads = {{216, A}}},
        {.what = "a pause shorter than the silence",
         .steps = {{10, Kind::Line, part(A, 0, 3)}, {150, Kind::Line, part(A, 3, 7)}},
         .reads = {{353, A}}},
        {.what = "a pause longer than the silence",
         .steps = {{10, Kind::Line, part(A, 0, 3)}, {300, Kind::Line, part(A, 3, 7)}},
         .reads = {{212, part(A, 0, 3)}, {503, part(A, 3, 7)}}},
        {.what = "the read length; the rest waits for its own silence",
         .length = 4,
         .steps = {{10, Kind::Line, A}},
         .reads = {{13, part(A, 0, 4)}, {216, part(A, 4, 7)}}},
        {.what = "the read length within one chunk",
         .length = 4,
         .steps = {{10, Kind::Chunk, A}},
         .reads = {{10, part(A, 0, 4)}, {210, part(A, 4, 7)}}},
        {.what = "a read longer than a shorter length set since; the rest has its own silence",
         .steps = {{10, Kind::Line, A}, {50, Kind::Length, {4}}},
         .reads = {{216, part(A, 0, 4)}, {416, part(A, 4, 7)}}},
        {.what = "no read awaited", .length = 0, .steps = {{10, Kind::Line, A}}, .reads = {}},
        {.what = "fast framing, asked at every byte",
         .fast = true,
         .asked = 7,
         .steps = {{10, Kind::Line, A}},
         .reads = {{16, A}}},
        {.what = "fast framing ends a chunk at the answer; the rest is the next read",
         .fast = true,
         .asked = 8,
         .steps = {{10, Kind::Chunk, join(A, {0x00})}},
         .reads = {{10, A}, {210, {0x00}}}},
        {.what = "fast framing with a bad CRC",
         .fast = true,
         .steps = {{10, Kind::Line, badCrc}},
         .reads = {{216, badCrc}}},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

// A read begun before a request was written answers an earlier request. It is handed over
// flagged as soon as its bytes are a whole frame of their own, and what comes after it is
// a read of its own.
TEST(ReadAssembler, AReadBegunBeforeARequestIsStaleAndEndsAsAWholeFrame) {
    const std::vector<Case> cases{
        {.what = "a late answer waiting for its silence at the write",
         .steps = {{10, Kind::Line, A}, {100, Kind::Write, R2}, {110, Kind::Line, B}},
         .reads = {{100, A, true}, {316, B}}},
        {.what = "a late answer still arriving at the write, the answer 5 ms after it",
         .steps = {{10, Kind::Line, part(A, 0, 4)},
                   {14, Kind::Write, R2},
                   {15, Kind::Line, part(A, 4, 7)},
                   {22, Kind::Line, B}},
         .reads = {{17, A, true}, {228, B}}},
        {.what = "the same, with fast framing",
         .fast = true,
         .asked = 4 + 7, // never of the stale read
         .steps = {{10, Kind::Line, part(A, 0, 4)},
                   {14, Kind::Write, R2},
                   {15, Kind::Line, part(A, 4, 7)},
                   {22, Kind::Line, B}},
         .reads = {{17, A, true}, {28, B}}},
        // A panel repeating a block must not have the repeat taken for the next block.
        {.what = "an answer repeated 100 ms later, with fast framing",
         .fast = true,
         .steps = {{10, Kind::Line, A},
                   {110, Kind::Line, part(A, 0, 4)},
                   {114, Kind::Write, R2},
                   {115, Kind::Line, part(A, 4, 7)},
                   {122, Kind::Line, B}},
         .reads = {{16, A}, {117, A, true}, {128, B}}},
        {.what = "noise before the write is no frame: the read ends by its silence",
         .steps = {{10, Kind::Line, Stray}, {20, Kind::Write, R2}, {30, Kind::Line, B}},
         .reads = {{236, join(Stray, B), true}}},
        {.what = "or by its length",
         .length = 9,
         .steps = {{10, Kind::Line, Stray}, {20, Kind::Write, R2}, {30, Kind::Line, B}},
         .reads = {{35, join(Stray, part(B, 0, 6)), true}, {236, part(B, 6, 7)}}},
        {.what = "with no read begun at the write, the answer is fresh",
         .steps = {{10, Kind::Write, R1}, {20, Kind::Line, A}},
         .reads = {{226, A}}},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

// Whether a stale read is whole goes by its own function code: 3 carries its byte count,
// 6 and 16 are answered in 8 bytes, an exception in 5; and by its CRC.
TEST(ReadAssembler, AStaleReadIsHandedOverAtTheWriteWhenItsFrameIsWhole) {
    struct Frame {
        const char* what;
        Bytes bytes;
        bool whole;
    };
    const std::vector<Frame> frames{
        {"function 3", A, true},
        {"function 3 with no data", WithCrc({247, 3, 0}), true},
        {"function 6", WithCrc({247, 6, 0, 34, 0xAA, 0x64}), true},
        {"function 16", WithCrc({247, 16, 0, 80, 0, 6}), true},
        {"an exception", WithCrc({247, 0x83, 2}), true},
        {"a bad CRC", altered(A, 5), false},
        {"a byte count beyond the bytes", WithCrc({247, 3, 4, 0x00, 0x81}), false},
        {"a byte too many", join(A, {0x00}), false},
        {"function 4", WithCrc({247, 4, 2, 0x00, 0x81}), false},
        {"a bootloader acknowledgement", {0x07, 0xA5}, false},
    };
    for (const Frame& f : frames) {
        const auto end = 10 + static_cast<std::int64_t>(f.bytes.size()) - 1;
        run({.what = f.what,
             .steps = {{10, Kind::Line, f.bytes}, {100, Kind::Write, R2}},
             .reads = {{f.whole ? 100 : end + 200, f.bytes, true}}});
    }
}

// The first bytes after a request, as many as it has, are its echo: taken off, so that
// the read length and fast framing see the answer alone.
TEST(ReadAssembler, LocalEchoIsTakenOffAndADifferentEchoFlagsTheRead) {
    const Bytes collided = altered(R1, 2);
    const std::vector<Case> cases{
        {.what = "the echo, then the answer",
         .echo = true,
         .steps = {{0, Kind::Write, R1}, {1, Kind::Line, R1}, {14, Kind::Line, A}},
         .reads = {{220, A}}},
        {.what = "the read length counts the answer alone",
         .length = 7,
         .echo = true,
         .steps = {{0, Kind::Write, R1}, {1, Kind::Line, R1}, {14, Kind::Line, A}},
         .reads = {{20, A}}},
        {.what = "fast framing is asked of the answer alone",
         .fast = true,
         .echo = true,
         .asked = 7,
         .steps = {{0, Kind::Write, R1}, {1, Kind::Chunk, join(R1, A)}},
         .reads = {{1, A}}},
        {.what = "echo off: the request's bytes begin the read",
         .steps = {{0, Kind::Write, R1}, {1, Kind::Line, R1}, {14, Kind::Line, A}},
         .reads = {{220, join(R1, A)}}},
        {.what = "a collision: everything that came, flagged, at the silence",
         .fast = true,
         .echo = true,
         .asked = 0,
         .steps = {{0, Kind::Write, R1}, {1, Kind::Line, collided}, {14, Kind::Line, A}},
         .reads = {{220, join(collided, A), false, true}}},
        {.what = "a collision ended by the read length",
         .length = 10,
         .echo = true,
         .steps = {{0, Kind::Write, R1}, {1, Kind::Line, collided}, {14, Kind::Line, A}},
         .reads = {{15, join(collided, part(A, 0, 2)), false, true}, {220, part(A, 2, 7)}}},
        {.what = "only the echo",
         .echo = true,
         .steps = {{0, Kind::Write, R1}, {1, Kind::Line, R1}},
         .reads = {}},
        {.what = "an echo cut short",
         .echo = true,
         .steps = {{0, Kind::Write, R1}, {1, Kind::Line, part(R1, 0, 5)}},
         .reads = {{205, part(R1, 0, 5), false, true}}},
        {.what = "a read begun before the request ends where the echo begins",
         .echo = true,
         .steps = {{0, Kind::Line, part(A, 0, 4)},
                   {5, Kind::Write, R1},
                   {6, Kind::Line, R1},
                   {20, Kind::Line, B}},
         .reads = {{6, part(A, 0, 4), true}, {226, B}}},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

// Emptying the input drops what no read has taken. A read that has begun keeps its bytes
// and its silence, and takes what the port still holds up to its length; the echo awaited
// is still taken off. The result says whether the port may purge what else it holds.
TEST(ReadAssembler, ClearInputSparesAReadThatHasBegunAndTheEchoAwaited) {
    const std::vector<Case> cases{
        {.what = "a read that has begun",
         .purges = {false},
         .steps = {{10, Kind::Line, A}, {20, Kind::Clear, {}}},
         .reads = {{216, A}}},
        {.what = "a stale read, emptied right after the write",
         .purges = {false},
         .steps = {{10, Kind::Line, part(A, 0, 4)},
                   {14, Kind::Write, R2},
                   {14, Kind::Clear, {}},
                   {15, Kind::Line, part(A, 4, 7)},
                   {22, Kind::Line, B}},
         .reads = {{17, A, true}, {228, B}}},
        {.what = "bytes held unread complete the read; those beyond it go",
         .length = 7,
         .purges = {true},
         .steps = {{10, Kind::Line, part(A, 0, 3)}, {20, Kind::Clear, join(part(A, 3, 7), B)}},
         .reads = {{20, A}}},
        {.what = "a read longer than a shorter length set since keeps what fits",
         .purges = {false},
         .steps = {{10, Kind::Line, A}, {50, Kind::Length, {4}}, {60, Kind::Clear, {}}},
         .reads = {{216, part(A, 0, 4)}}},
        {.what = "with no read begun everything goes",
         .purges = {true},
         .steps = {{20, Kind::Clear, A}},
         .reads = {}},
        {.what = "the echo awaited",
         .echo = true,
         .purges = {false},
         .steps = {{0, Kind::Write, R1},
                   {1, Kind::Line, part(R1, 0, 3)},
                   {5, Kind::Clear, part(R1, 3, 6)},
                   {6, Kind::Line, part(R1, 6, 8)},
                   {14, Kind::Line, A}},
         .reads = {{220, A}}},
    };
    for (const Case& c : cases) {
        run(c);
    }
}

// The bootloader's answer is read two bytes at a time; the byte after it is taken at the
// end of the exchange, with what the port holds unread, and is then gone.
TEST(ReadAssembler, WaitingBytesAreTakenWithoutAReadAndWithoutTheEcho) {
    Assembly a;
    a.reads.length = 2;
    a.input.bytesArrived(Bytes{0x07, 0xA5, 0x00});
    EXPECT_EQ(a.reads.all, (std::vector<Read>{{0, {0x07, 0xA5}}}));
    EXPECT_TRUE(a.input.readBegun());
    EXPECT_EQ(a.input.takeWaitingBytes(Bytes{0x07}), (Bytes{0x00, 0x07}));
    EXPECT_FALSE(a.input.readBegun());
    a.loop.advance(1000);
    EXPECT_EQ(a.reads.all.size(), 1U);

    a.input.setLocalEcho(true);
    a.input.requestWritten(R1);
    a.input.bytesArrived(part(R1, 0, 4));
    EXPECT_EQ(a.input.takeWaitingBytes(join(part(R1, 4, 8), {0x07})), Bytes{0x07});
    a.loop.advance(1000);
    EXPECT_EQ(a.reads.all.size(), 1U);
}

} // namespace
} // namespace tarem::link
