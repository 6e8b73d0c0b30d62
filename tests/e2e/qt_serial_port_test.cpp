// The Qt serial port's read contract, over an in-process pty pair: the test writes the
// far end's bytes on the master side.

#include "link/crc16.h"
#include "platform/qt_serial_port.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

namespace tarem {
namespace {

using Bytes = std::vector<std::uint8_t>;
using ::testing::ElementsAre;

struct Read {
    Bytes bytes;
    qint64 atMs;
    bool stale;
    bool echoMismatch;
};

class RecordingReceiver final : public link::SerialPort::Receiver {
public:
    explicit RecordingReceiver(std::size_t length) : length_(length) { clock.start(); }
    std::size_t readLength() const override { return length_; }
    void onReadComplete(const link::CompletedRead& read) override {
        reads.push_back({Bytes(read.bytes.begin(), read.bytes.end()), clock.elapsed(), read.stale,
                         read.echoMismatch});
    }

    std::vector<Read> reads;
    QElapsedTimer clock;

private:
    std::size_t length_;
};

// Takes these bytes for a whole answer.
class FramingReceiver final : public link::SerialPort::Receiver {
public:
    FramingReceiver(std::size_t length, Bytes whole)
        : recording(length), whole_(std::move(whole)) {}
    std::size_t readLength() const override { return recording.readLength(); }
    void onReadComplete(const link::CompletedRead& read) override {
        recording.onReadComplete(read);
    }
    bool answerComplete(std::span<const std::uint8_t> bytes) const override {
        return std::equal(bytes.begin(), bytes.end(), whole_.begin(), whole_.end());
    }

    RecordingReceiver recording;

private:
    Bytes whole_;
};

// A request to read one register, and an answer to it.
const Bytes Request = link::WithCrc({247, 3, 0, 7, 0, 1});
const Bytes Answer = link::WithCrc({247, 3, 2, 0x00, 0x81});

Bytes joined(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

constexpr int WaitMs = 5000; // for what must come at once, on a loaded machine

class QtSerialPortOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        std::array<char, 128> name{};
        ASSERT_EQ(::openpty(&master_, &slave_, name.data(), nullptr, nullptr), 0);
        termios raw{};
        ::tcgetattr(master_, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(master_, TCSANOW, &raw);
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = name.data();
        port.setPortName(path_);
    }
    void TearDown() override {
        port.close();
        ::close(master_);
        ::close(slave_);
    }

    // What the far end sends.
    void farEndSends(const Bytes& bytes) const {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Whether bytes wait unread at the port's end, waiting for them as long as it takes the
    // system to pass them on; the event loop does not run meanwhile.
    bool portEndHolds() const {
        pollfd p{slave_, POLLIN, 0};
        return ::poll(&p, 1, WaitMs) == 1;
    }
    // What the far end has received, waiting briefly for it.
    Bytes farEndReceives(std::size_t count) const {
        Bytes got;
        static_cast<void>(QTest::qWaitFor(
            [&] {
                std::array<std::uint8_t, 256> buf{};
                const ssize_t n = ::read(master_, buf.data(), buf.size());
                if (n > 0) {
                    got.insert(got.end(), buf.begin(), buf.begin() + n);
                }
                return got.size() >= count;
            },
            WaitMs));
        return got;
    }

    qt::QtSerialPort port;
    std::string path_;
    int master_ = -1;
    int slave_ = -1;
};

TEST_F(QtSerialPortOverPty, ReadEndsWhenTheReadLengthHasComeAndTheRestWaitsForSilence) {
    RecordingReceiver receiver(4);
    port.setReceiver(&receiver);
    ASSERT_TRUE(port.open());

    farEndSends({1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.reads.size() == 2; }, WaitMs));

    EXPECT_THAT(receiver.reads[0].bytes, ElementsAre(1, 2, 3, 4));
    EXPECT_LT(receiver.reads[0].atMs, link::SerialPort::SilenceMs);
    EXPECT_THAT(receiver.reads[1].bytes, ElementsAre(5, 6));
    EXPECT_GE(receiver.reads[1].atMs, link::SerialPort::SilenceMs);
}

TEST_F(QtSerialPortOverPty, ShortAnswerEndsAfterSilenceFollowingItsLastByte) {
    RecordingReceiver receiver(20);
    port.setReceiver(&receiver);
    ASSERT_TRUE(port.open());

    farEndSends({1, 2, 3});
    QTimer::singleShot(120, [this] { farEndSends({4, 5}); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.reads.empty(); }, WaitMs));

    // One read: the pause of 120 ms did not end it; 200 ms of silence after byte 5 did.
    ASSERT_EQ(receiver.reads.size(), 1U);
    EXPECT_THAT(receiver.reads[0].bytes, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_GE(receiver.reads[0].atMs, 120 + link::SerialPort::SilenceMs);
}

// With fast framing on, a read ends as soon as its bytes form a whole answer, even within
// what one readyRead brings, and bytes that do not still wait for the silence; off, a whole
// answer waits for it too.
TEST_F(QtSerialPortOverPty, FastFramingEndsAWholeAnswerAtOnceAndOnlyWhenOn) {
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast);
        FramingReceiver receiver(20, {1, 2, 3});
        auto& reads = receiver.recording.reads;
        port.setFastFrames(fast);
        port.setReceiver(&receiver);
        ASSERT_TRUE(port.open());

        farEndSends({1, 2, 3, 9});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !reads.empty(); }, WaitMs));
        if (fast) {
            EXPECT_THAT(reads[0].bytes, ElementsAre(1, 2, 3));
            EXPECT_LT(reads[0].atMs, link::SerialPort::SilenceMs);
            ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == 2; }, WaitMs));
            EXPECT_THAT(reads[1].bytes, ElementsAre(9));
        } else {
            EXPECT_THAT(reads[0].bytes, ElementsAre(1, 2, 3, 9));
        }
        EXPECT_GE(reads.back().atMs, link::SerialPort::SilenceMs);

        // These are no whole answer: the silence ends them.
        const std::size_t before = reads.size();
        receiver.recording.clock.restart();
        farEndSends({4, 5, 6});
        ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() == before + 1; }, WaitMs));
        EXPECT_THAT(reads.back().bytes, ElementsAre(4, 5, 6));
        EXPECT_GE(reads.back().atMs, link::SerialPort::SilenceMs);
        port.close();
        port.setReceiver(nullptr);
    }
}

// Writing a request first takes in what the system holds, so an answer that came before the
// request is stale, whether Qt has read it yet or not; being a whole frame, it is handed
// over inside write(), before anything the far end sends after the request.
TEST_F(QtSerialPortOverPty, AnAnswerThatCameBeforeARequestIsHandedOverStaleByTheWrite) {
    for (const bool readByQt : {true, false}) {
        SCOPED_TRACE(readByQt);
        RecordingReceiver receiver(20);
        port.setReceiver(&receiver);
        ASSERT_TRUE(port.open());

        farEndSends(Answer);
        if (readByQt) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return port.readBegun(); }, WaitMs));
        } else {
            ASSERT_TRUE(portEndHolds());
        }
        ASSERT_TRUE(port.write(Request));
        ASSERT_EQ(receiver.reads.size(), 1U);
        EXPECT_EQ(receiver.reads[0].bytes, Answer);
        EXPECT_TRUE(receiver.reads[0].stale);
        EXPECT_EQ(farEndReceives(Request.size()), Request);

        farEndSends(Answer);
        ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.reads.size() == 2; }, WaitMs));
        EXPECT_EQ(receiver.reads[1].bytes, Answer);
        EXPECT_FALSE(receiver.reads[1].stale);
        port.close();
        port.setReceiver(nullptr);
    }
}

// With local echo on, the first bytes after a request are its echo (the far end stands in
// for an adapter that hears itself): taken off when they are the request, kept and flagged
// when they are not.
TEST_F(QtSerialPortOverPty, LocalEchoIsTakenOffAndAWrongOneFlagsTheRead) {
    Bytes garbled = Request;
    garbled[2] ^= 0xFFU;
    struct Case {
        const char* what;
        Bytes echo;
        Bytes read;
        bool mismatch;
    };
    for (const Case& c : {Case{"the echo", Request, Answer, false},
                          Case{"a collision", garbled, joined(garbled, Answer), true}}) {
        SCOPED_TRACE(c.what);
        RecordingReceiver receiver(20);
        port.setLocalEcho(true);
        port.setReceiver(&receiver);
        ASSERT_TRUE(port.open());
        ASSERT_TRUE(port.write(Request));
        EXPECT_EQ(farEndReceives(Request.size()), Request);

        farEndSends(joined(c.echo, Answer));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.reads.empty(); }, WaitMs));
        EXPECT_EQ(receiver.reads[0].bytes, c.read);
        EXPECT_EQ(receiver.reads[0].echoMismatch, c.mismatch);
        EXPECT_FALSE(receiver.reads[0].stale);
        port.close();
        port.setReceiver(nullptr);
    }
}

// Emptying the input spares a read that has begun: an answer that came after its
// exchange timed out is handed over whole, with what follows it before the silence.
TEST_F(QtSerialPortOverPty, ClearInputSparesAReadThatHasBegun) {
    RecordingReceiver receiver(20);
    port.setReceiver(&receiver);
    ASSERT_TRUE(port.open());

    farEndSends({9, 9, 9});
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.readBegun(); }, WaitMs));
    ASSERT_TRUE(port.clearInput());
    farEndSends({7});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.reads.empty(); }, WaitMs));
    QTest::qWait(link::SerialPort::SilenceMs);
    ASSERT_EQ(receiver.reads.size(), 1U);
    EXPECT_THAT(receiver.reads[0].bytes, ElementsAre(9, 9, 9, 7));
}

// A read of two bytes completes at once; the byte after it can be taken before its
// silence ends, and is then gone.
TEST_F(QtSerialPortOverPty, BytesBeyondACompletedReadCanBeTakenAtOnce) {
    RecordingReceiver receiver(2);
    port.setReceiver(&receiver);
    ASSERT_TRUE(port.open());

    farEndSends({0x07, 0xA5, 0x00});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !receiver.reads.empty() && port.readBegun(); }, WaitMs));
    EXPECT_THAT(receiver.reads[0].bytes, ElementsAre(0x07, 0xA5));
    EXPECT_THAT(port.takeWaitingBytes(), ElementsAre(0x00));
    QTest::qWait(link::SerialPort::SilenceMs + 50);
    EXPECT_EQ(receiver.reads.size(), 1U);
}

// A closed port reads nothing: what the far end sent meanwhile (a late answer to an
// exchange that has ended) is not part of the next exchange, even on a pty whose other
// end keeps the line open.
TEST_F(QtSerialPortOverPty, BytesSentWhileThePortWasClosedAreNotRead) {
    RecordingReceiver receiver(20);
    port.setReceiver(&receiver);
    ASSERT_TRUE(port.open());
    port.close();
    farEndSends({9, 9, 9});
    ASSERT_TRUE(port.open());
    farEndSends({7});

    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.reads.empty(); }, WaitMs));
    QTest::qWait(link::SerialPort::SilenceMs);
    ASSERT_EQ(receiver.reads.size(), 1U);
    EXPECT_THAT(receiver.reads[0].bytes, ElementsAre(7));
}

// A pty has no modem lines: setting DTR and RTS fails there, which must not fail the open.
TEST_F(QtSerialPortOverPty, OpensAndWritesAtEveryRate) {
    for (const std::uint32_t rate :
         {1200U, 2400U, 4800U, 9600U, 14400U, 19200U, 38400U, 57600U, 115200U}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(port.setBaudRate(rate));
        ASSERT_TRUE(port.open()) << port.errorString();
        EXPECT_TRUE(port.open()); // opening an open port does nothing
        const Bytes frame{0xF7, 0x00, 0xFF, static_cast<std::uint8_t>(rate & 0xFFU)};
        ASSERT_TRUE(port.write(frame));
        EXPECT_EQ(farEndReceives(frame.size()), frame);
        port.close();
        port.close(); // closing a closed port does nothing
        EXPECT_FALSE(port.isOpen());
    }
}

TEST_F(QtSerialPortOverPty, LineIsEightNOneWithoutFlowControlAndRateChangesWhileOpen) {
    ASSERT_TRUE(port.open());
    termios t{};
    ASSERT_EQ(::tcgetattr(slave_, &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0U);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0U);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B9600));

    ASSERT_TRUE(port.setBaudRate(115200));
    ASSERT_EQ(::tcgetattr(slave_, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B115200));
    EXPECT_TRUE(port.isOpen());
}

// A port another program holds is told apart from one that cannot be opened at all: the
// first may be free again a moment later.
TEST_F(QtSerialPortOverPty, APortHeldByAnotherIsBusyAndAMissingOneIsSomethingElse) {
    ASSERT_TRUE(port.open());
    qt::QtSerialPort other;
    other.setPortName(path_);
    EXPECT_FALSE(other.open());
    EXPECT_EQ(other.openFailure(), link::SerialPort::OpenFailure::Busy) << other.errorString();
    // The lock file names this process as the holder.
    EXPECT_THAT(other.holder(), ::testing::EndsWith(", PID " + std::to_string(::getpid())));

    port.close();
    EXPECT_TRUE(other.open());
    EXPECT_EQ(other.openFailure(), link::SerialPort::OpenFailure::None);
    other.close();

    qt::QtSerialPort missing;
    missing.setPortName("/dev/tarem-no-such-port");
    EXPECT_FALSE(missing.open());
    EXPECT_EQ(missing.openFailure(), link::SerialPort::OpenFailure::Other);
}

} // namespace
} // namespace tarem
