/*
 * Checks the link's request senders against a fixture port that records each write, counts input
 * clears and can fail on open or write. A table test drives the four senders through the small
 * send helper and compares the bytes written, input clearing, ExpectedLength, ReadLength and the
 * interval of the receive timer. The other tests pin single request bytes, the port-closing policy
 * on failed writes, SendFrame working on a span into FrameBuffer, the clearing of
 * ControlUpdateGuard, and SendBootloaderFrame, which writes no log lines. Each test, and each
 * table row, builds a fresh LinkFixture, so no state passes from one case to the next.
 */
#include "support/link_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;
using tarem::test::LinkFixture;

namespace {

enum class Sender { Write, Broadcast, Read, Frame };

// Calls one sender with fixed arguments. Only Read uses quantity, and Frame writes 21 bytes, so
// its rows expect 21 bytes written instead of 8.
bool send(LinkFixture& f, Sender s, std::uint16_t quantity) {
    switch (s) {
    case Sender::Write:
        return f.link.SendWriteRegister(33, 0xAA55);
    case Sender::Broadcast:
        return f.link.SendBroadcastWrite(0, 0xA55A);
    case Sender::Read:
        return f.link.SendReadRegisters(0, quantity);
    case Sender::Frame:
        return f.link.SendFrame(std::vector<std::uint8_t>(21, 0x11), 8);
    }
    // Reached only for a value outside the four enumerators.
    return false;
}

} // namespace

TEST(Senders, EachSenderSetsLengthsTimeoutAndInputHandlingByItsRow) {
    struct Case {
        Sender sender;
        std::uint16_t quantity;
        std::uint8_t baudIndex;
        std::uint8_t operationMode;
        bool extendedWait;
        std::size_t bytesWritten;
        bool inputEmptied;
        std::uint8_t expectedLength; // 99 = left unchanged
        std::uint8_t readLength;
        int timeoutMs;
    };
    // In the Read rows, quantity 32 expects 69 bytes and reads 81, twelve more. Quantity 125 gives
    // 255 and 267, which wraps to 11 in the 8-bit ReadLength, and quantity 0 expects 7, as
    // quantity 1 does. Where the baud index matches, ExtendedWait adds 6000 ms: 500 becomes 6500,
    // and the search mode's 250 becomes 6250. Only Read rows empty the input, and only Broadcast
    // rows leave ExpectedLength alone.
    const Case cases[] = {
        {Sender::Write, 0, 3, 0, false, 8, false, 8, 20, 500},
        {Sender::Write, 0, 0, 0, true, 8, false, 8, 20, 7000},
        {Sender::Broadcast, 0, 1, 0, false, 8, false, 99, 8, 1500},
        {Sender::Broadcast, 0, 3, 0, true, 8, false, 99, 8, 4500},
        {Sender::Read, 32, 3, 0, false, 8, true, 69, 81, 500},
        {Sender::Read, 32, 3, 0, true, 8, true, 69, 81, 6500},
        {Sender::Read, 0, 2, 0, false, 8, true, 7, 19, 700},
        {Sender::Read, 125, 7, 0, false, 8, true, 255, 11, 500}, // kept in 8 bits
        {Sender::Read, 1, 0, 254, false, 8, true, 7, 19, 250},   // search waits SearchDelay
        {Sender::Read, 1, 0, 254, true, 8, true, 7, 19, 6250},
        {Sender::Frame, 0, 4, 0, false, 21, false, 8, 20, 500},
        {Sender::Frame, 0, 0, 0, true, 21, false, 8, 20, 7000},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.link.state.BaudIndex = c.baudIndex;
        f.link.state.OperationMode = c.operationMode;
        // SearchDelay is fixed so the search rows can expect 250 ms. ExpectedLength is seeded with
        // the 99 sentinel so that a sender which does not set it shows up.
        f.link.state.SearchDelay = 250;
        f.link.state.ExpectedLength = 99;
        // The row outlives the fixture made in this iteration, so capturing it by reference holds
        // for every call.
        f.link.ExtendedWait = [&c] { return c.extendedWait; };
        const auto row = "sender " + std::to_string(static_cast<int>(c.sender)) + " quantity " +
                         std::to_string(c.quantity) + " baud " + std::to_string(c.baudIndex);
        // The row label makes a failing case identifiable in the failure output.
        ASSERT_TRUE(send(f, c.sender, c.quantity)) << row;
        ASSERT_EQ(f.port.written.size(), 1U) << row;
        EXPECT_EQ(f.port.written[0].size(), c.bytesWritten) << row;
        EXPECT_EQ(f.port.clearCount, c.inputEmptied ? 1 : 0) << row;
        EXPECT_EQ(f.link.state.ExpectedLength, c.expectedLength) << row;
        EXPECT_EQ(f.link.state.ReadLength, c.readLength) << row;
        // Every successful send starts Timer_Rx, and its interval is that row's answer time-out.
        EXPECT_TRUE(f.link.Timer_Rx.running()) << row;
        EXPECT_EQ(f.link.Timer_Rx.interval(), c.timeoutMs) << row;
    }
}

TEST(Senders, QuantityZeroIsSentAsZero) {
    LinkFixture f;
    f.link.SendReadRegisters(25, 0);
    // Bytes 4 and 5 hold the quantity word. Zero is written as zero even though the expected
    // length is the same as for quantity 1.
    EXPECT_EQ(f.port.written[0][4], 0);
    EXPECT_EQ(f.port.written[0][5], 0);
}

TEST(Senders, BroadcastGoesToAddressZero) {
    LinkFixture f;
    f.link.SendBroadcastWrite(0, 0xA55A);
    // Byte 0 of a request is the address.
    EXPECT_EQ(f.port.written[0][0], 0);
}

TEST(Senders, AFailedWriteClosesThePortUnlessTheOperationKeepsItOpen) {
    struct Case {
        Sender sender;
        std::uint8_t operationMode;
        bool closes;
    };
    // Upgrade is registered with keepsPortOpen and Search with a default policy, so only the
    // Upgrade row keeps the port open. The rows with mode 0 close it too.
    const Case cases[] = {{Sender::Write, 0, true},
                          {Sender::Broadcast, 0, true},
                          {Sender::Read, 0, true},
                          {Sender::Frame, 0, true},
                          {Sender::Frame, link::mode::Upgrade, false},
                          {Sender::Frame, link::mode::Search, true}};
    for (const Case& c : cases) {
        LinkFixture f;
        // Only an operation whose policy says so keeps its port.
        link::Link::FailurePolicy keeps;
        keeps.keepsPortOpen = true;
        f.link.registerOperation(link::mode::Upgrade, link::mode::Upgrade, keeps,
                                 [](link::EndCause) {});
        f.link.registerOperation(link::mode::Search, link::mode::Search, {}, [](link::EndCause) {});
        f.link.state.OperationMode = c.operationMode;
        // Every write fails here, so no send starts Timer_Rx, and each ends with the port error
        // line, the same line an open failure writes.
        f.port.failWrite = true;
        EXPECT_FALSE(send(f, c.sender, 1));
        EXPECT_EQ(f.port.isOpen(), !c.closes) << static_cast<int>(c.sender);
        EXPECT_FALSE(f.link.Timer_Rx.running());
        EXPECT_EQ(f.lines().back(), "   : ОШИБКА ОТКРЫТИЯ ПОРТА COM1");
    }
}

TEST(Senders, SendFrameWorksOnACopySoTheCallerMayBuildInFrameBuffer) {
    LinkFixture f;
    // The frame is built inside state.FrameBuffer itself and passed as a span over its first
    // bytes. SendFrame must still write exactly these bytes although they live in the buffer it
    // works with.
    auto& buf = f.link.state.FrameBuffer;
    // WithCrc appends the two CRC bytes to the given bytes.
    const std::vector<std::uint8_t> frame = link::WithCrc(
        {0xF7, 0x10, 0x00, 0x1A, 0x00, 0x06, 0x0C, 0, 9, 0, 5, 0, 3, 0, 31, 0, 12, 0, 25});
    std::copy(frame.begin(), frame.end(), buf.begin());
    ASSERT_TRUE(f.link.SendFrame(std::span(buf).first(frame.size()), 8));
    EXPECT_EQ(f.port.written[0], frame);
    // A successful send adds exactly two log lines.
    EXPECT_EQ(f.lines().size(), 2U);
}

TEST(Senders, FailedSendLeavesNoGuardBehindUnlessAnAnswerIsStillAwaited) {
    LinkFixture f;
    // The guard is set before a send whose port open fails. The sender clears it because no answer
    // will arrive.
    f.link.state.ControlUpdateGuard = 1;
    f.port.failOpen = true;
    f.link.SendReadRegisters(384, 16);
    EXPECT_EQ(f.link.state.ControlUpdateGuard, 0);

    f.port.failOpen = false;
    // This read succeeds, so its answer is still pending when the write below fails, and the guard
    // set afterwards must then stay.
    f.link.SendReadRegisters(384, 16); // awaited
    f.link.state.ControlUpdateGuard = 1;
    f.port.failWrite = true;
    f.link.SendWriteRegister(390, 1);
    EXPECT_EQ(f.link.state.ControlUpdateGuard, 1);
}

// Bootloader frames leave the traffic log alone, wait a fixed time whatever DelayCBox
// says, and read the two-byte acknowledgement.
TEST(Senders, BootloaderFramesWriteNoLogLinesAndWaitTheirFixedTime) {
    test::LinkFixture f;
    // ExtendedWait is true and ReceivedCount is seeded with 9. The checks below show that the
    // bootloader send ignores the extended wait, takes Timer_Rx's interval from its own argument,
    // expects a two-byte reply and resets the receive count.
    f.link.ExtendedWait = [] { return true; };
    f.link.state.ReceivedCount = 9;
    const std::vector<std::uint8_t> finish{0, 0, 0, 0, 0, 0, 0x00, 0x1B};
    const auto linesBefore = f.lines();
    ASSERT_TRUE(f.link.SendBootloaderFrame(finish, 1000));
    EXPECT_EQ(f.port.written.back(), finish);
    EXPECT_EQ(f.lines(), linesBefore);
    EXPECT_EQ(f.link.state.ReadLength, 2);
    EXPECT_EQ(f.link.state.ReceivedCount, 0);
    EXPECT_EQ(f.link.Timer_Rx.interval(), 1000);
    EXPECT_TRUE(f.link.Timer_Rx.running());

    f.port.failWrite = true;
    // A failed write returns false and still adds nothing to the log.
    EXPECT_FALSE(f.link.SendBootloaderFrame(finish, 500));
    EXPECT_EQ(f.lines(), linesBefore) << "the upgrade writes its own failure lines";
}
