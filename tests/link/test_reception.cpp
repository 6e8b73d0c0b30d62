/*
 * Feeds answers to a link through LinkFixture and checks what reception does with them. The cases
 * cover CRC resynchronisation past stray leading bytes, cutting a short bad answer, closing the
 * port and resetting the exchange state, and ending a failed exchange by the failure policy
 * registered for the current operation mode. Further tests cover answers that belong to an earlier
 * request, an acknowledgement check that takes an answer first, and AnswerComplete, the
 * fast-framing test of whether bytes are the whole answer. The tests set fields of link.state
 * directly between calls to choose which path runs.
 */
#include "support/link_fixture.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace tarem;
using tarem::link::WithCrc;
using tarem::test::LinkFixture;

namespace {
// The write of 0xAA55 to register 33 is answered by the same eight bytes it sent, CRC included.
const std::vector<std::uint8_t> Echo = {0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55, 0x73, 0xC9};
}

TEST(Reception, StrayLeadingBytesAreSkippedByTheCrcResynchronisation) {
    LinkFixture f;
    f.link.SendWriteRegister(33, 0xAA55);
    f.link.state.RequestKind = 6;
    std::vector<std::uint8_t> noisy = {0x00, 0xFF, 0x13};
    noisy.insert(noisy.end(), Echo.begin(), Echo.end());
    f.answer(noisy);
    // ReceivedCount counts every byte received, the three stray bytes included.
    EXPECT_EQ(f.link.state.ReceivedCount, 11);
    // The end of the exchange is handled 5 ms after the answer. After it, the RX line shows only
    // the eight frame bytes found by the CRC, and the memo is blue.
    f.loop.advance(5);
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"TX : F7 06 00 21 AA 55 73 C9 ",
                                                   "RX : F7 06 00 21 AA 55 73 C9 ", "   : ОК."}));
    EXPECT_EQ(f.memo.color(), ui::Blue);
}

TEST(Reception, ShortAnswerWithBadCrcIsCutToFourBytesAndReported) {
    LinkFixture f;
    f.link.SendReadRegisters(0, 1);
    f.link.state.RequestKind = 41;
    f.answer({0xF7, 0x03, 0x02, 0x00, 0x16, 0x12, 0x34});
    ASSERT_EQ(f.link.state.ReceivedCount, 7);
    // The CRC is tried on the first 7, 6 and 5 bytes; when none matches, the count is cut to 4.
    EXPECT_FALSE(f.link.CheckResponseCrc()); // tried at 7, 6 and 5 bytes
    EXPECT_EQ(f.link.state.ReceivedCount, 4);
    // The check above already cut the count, so the count and buffer are put back as reception
    // would find them.
    f.link.state.ReceivedCount = 7; // as reception finds it
    std::copy_n(std::vector<std::uint8_t>{0xF7, 0x03, 0x02, 0x00, 0x16, 0x12, 0x34}.begin(), 7,
                f.link.state.FrameBuffer.begin());
    f.loop.advance(5);
    // The RX line shows the last four bytes received (00 16 12 34), not the first four.
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"TX : F7 03 00 00 00 01 90 9C ",
                                                   "RX : 00 16 12 34 ", "   : CRC ERROR."}));
}

TEST(Reception, EndOfExchangeClosesThePortAndResetsTheExchangeState) {
    LinkFixture f;
    f.link.SendWriteRegister(33, 0xAA55);
    f.link.state.RequestKind = 6;
    f.link.state.ControlUpdateGuard = 1;
    f.answer({0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55, 0x00, 0x00}); // bad CRC
    // At 4 ms after the answer the port is still open; the close comes at the 5 ms end of the
    // exchange.
    f.loop.advance(4);
    EXPECT_TRUE(f.port.isOpen());
    f.loop.advance(1);
    EXPECT_FALSE(f.port.isOpen());
    EXPECT_EQ(f.lines().back(), "   : CRC ERROR.");
    // The bad-CRC answer is shown by its last four bytes.
    EXPECT_EQ(f.lines()[1], "RX : AA 55 00 00 ");
    EXPECT_EQ(f.link.state.ReceivedCount, 0);
    EXPECT_EQ(f.link.state.RequestKind, 0);
    EXPECT_EQ(f.link.state.ControlUpdateGuard, 0);
}

// How a failed exchange ends, by the failure policy the running operation registered.
TEST(Reception, FailedExchangesEndByTheRunningOperationsPolicy) {
    struct Case {
        std::uint8_t mode;
        bool badCrc;
        std::uint8_t modeAfter;
        const char* lastLine; // nullptr: no line added after the placeholder
        int handlerCode;      // failure handler that must run, 0 for none
        bool endRoutine;
        bool portStaysOpen;
    };
    // Modes in ranges registered with the default Policy (1–4, 89–90, 144–160) call the end
    // handler with Failed and return the mode to 0. PassOver ranges (80–87, 255) keep the mode,
    // run no handler and log the failure. Counted ranges run their handler with its code, keep the
    // mode and add no line after the placeholder. Mode 0 has no operation and only logs.
    const Case cases[] = {
        {0, false, 0, "   : TIME OUT.", 0, false, false},
        {0, true, 0, "   : CRC ERROR.", 0, false, false},
        {255, false, 255, "   : TIME OUT.", 0, false, false},
        {83, true, 83, "   : CRC ERROR.", 0, false, false},
        {89, false, 0, "   : TIME OUT.", 0, true, false},
        {160, true, 0, "   : CRC ERROR.", 0, true, false},
        {1, false, 0, "   : TIME OUT.", 0, true, false},
        {65, false, 65, nullptr, 4, false, false},
        {68, true, 68, nullptr, 7, false, false},
        {250, false, 250, nullptr, 250, false, true},
        {254, true, 254, nullptr, 254, false, true},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        int handled = 0;
        bool ended = false;
        using Policy = link::Link::FailurePolicy;
        const auto end = [&ended](link::EndCause cause) {
            ended = true;
            EXPECT_EQ(cause, link::EndCause::Failed);
        };
        for (const auto& [first, last] : {std::pair{1, 4}, {89, 90}, {144, 160}}) {
            f.link.registerOperation(static_cast<std::uint8_t>(first),
                                     static_cast<std::uint8_t>(last), Policy{}, end);
        }
        for (const auto& [first, last] : {std::pair{80, 87}, {255, 255}}) {
            f.link.registerOperation(static_cast<std::uint8_t>(first),
                                     static_cast<std::uint8_t>(last), Policy::PassOver(), end);
        }
        for (const auto& [first, last, code] :
             {std::tuple{64, 66, 4}, {67, 68, 7}, {250, 250, 250}, {254, 254, 254}}) {
            Policy counted = Policy::Counted(static_cast<std::uint8_t>(code),
                                             [&handled, code = code] { handled = code; });
            // Only the ranges with codes 250 and 254 keep the port open after a failure.
            counted.keepsPortOpen = code >= 250;
            f.link.registerOperation(static_cast<std::uint8_t>(first),
                                     static_cast<std::uint8_t>(last), counted, end);
        }
        f.link.state.OperationMode = c.mode;
        f.link.SendWriteRegister(33, 0xAA55);
        if (c.badCrc) {
            f.answer({0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55, 0x00, 0x00});
            // A bad CRC ends 5 ms after the answer, while with no answer the 500 ms advance runs
            // past the timeout.
            f.loop.advance(5);
        } else {
            f.loop.advance(500);
        }
        const std::string row = "mode " + std::to_string(c.mode);
        EXPECT_FALSE(f.link.Timer_Rx.running()) << row;
        EXPECT_EQ(f.link.state.OperationMode, c.modeAfter) << row;
        EXPECT_EQ(handled, c.handlerCode) << row;
        EXPECT_EQ(ended, c.endRoutine) << row;
        EXPECT_EQ(f.port.isOpen(), c.portStaysOpen) << row;
        if (c.lastLine != nullptr) {
            EXPECT_EQ(f.lines().back(), c.lastLine) << row;
        } else {
            EXPECT_EQ(f.lines().back(), "RX :") << row;
        }
        // The sequencer goes on while an operation is left running.
        EXPECT_EQ(f.link.Timer_Programm.running(), c.modeAfter != 0) << row;
    }
}

// Counts the answers decoded as request kind 3.
void countDecodes(LinkFixture& f, int& decoded) {
    // Registers a decoder for request kind 3 that only counts its calls, so a test can see whether
    // an answer was decoded.
    f.link.registerReadDecoder(
        3,
        [&decoded](const link::Answer&) {
            ++decoded;
            return std::uint8_t{3};
        },
        true);
}

TEST(Reception, LateAnswerIsHandledBySecondEndOfExchangeWithNoRequestKind) {
    LinkFixture f;
    int decoded = 0;
    countDecodes(f, decoded);
    f.link.SendReadRegisters(0, 1);
    f.link.state.RequestKind = 3;
    // The timeout ends the exchange and resets the request kind to 0.
    f.loop.advance(500);
    EXPECT_EQ(f.lines().back(), "   : TIME OUT.");
    // The late answer is logged OK when its exchange ends, but with kind 0 it is never decoded.
    f.answer(WithCrc({0xF7, 0x03, 0x02, 0x00, 0x16}), 100);
    f.loop.advance(5);
    EXPECT_EQ(decoded, 0);
    EXPECT_EQ(f.lines().back(), "   : ОК.");
}

// An answer the port completes while it writes the next request, from bytes it held, or
// one flagged as begun before that request, belongs to the earlier request: it is shown,
// never decoded, and the new request still waits for its own answer.
TEST(Reception, AnAnswerCompletedBeforeTheRequestWasWrittenIsNotItsAnswer) {
    const auto answer = WithCrc({0xF7, 0x03, 0x02, 0x00, 0x16});
    // Both paths give an answer that belongs to the earlier request. In the first, the port
    // reports a read flagged stale after the request; in the second, the port completes bytes it
    // held while the request is being written.
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged ? "flagged stale" : "completed during the write");
        LinkFixture f;
        int decoded = 0;
        countDecodes(f, decoded);
        if (flagged) {
            ASSERT_TRUE(f.link.SendReadRegisters(0, 1));
            f.link.MarkRequest(true, 3);
            f.port.receiver()->onReadComplete({answer, true, false});
        } else {
            f.port.heldBeforeWrite = answer;
            ASSERT_TRUE(f.link.SendReadRegisters(0, 1));
            f.link.MarkRequest(true, 3);
        }
        // The second-to-last line reports the answer as skipped, and the new RX placeholder stays
        // last.
        EXPECT_EQ(f.lines().end()[-2], "   : ОТВЕТ НА ПРЕДЫДУЩИЙ ЗАПРОС - ПРОПУЩЕН.");
        EXPECT_EQ(f.lines().back(), "RX :");
        f.loop.advance(500);
        // The new request still times out after 500 ms, and the skipped answer was not decoded.
        EXPECT_EQ(decoded, 0);
        EXPECT_EQ(f.lines().back(), "   : TIME OUT.");
    }
}

TEST(Reception, AcknowledgementCheckTakesTheAnswerBeforeAnythingElse) {
    LinkFixture f;
    f.link.setAcknowledgementCheck(
        [](std::span<const std::uint8_t> answer) { return answer[0] == 0x07; });
    f.link.state.OperationMode = 250;
    f.link.SendFrame(std::vector<std::uint8_t>(8, 0), 2);
    f.link.state.RequestKind = 200;
    f.answer({0x07, 0xA5});
    f.loop.advance(5);
    EXPECT_EQ(f.lines().back(), "RX :");
    EXPECT_EQ(f.link.state.RequestKind, 200); // the check owns what follows
    // After the check accepts the answer, no TX/RX result line is added and the sequencer timer is
    // not started.
    EXPECT_FALSE(f.link.Timer_Programm.running());
}

// Fast framing ends a read early only on what can be nothing but the whole answer to the
// outstanding request; everything else waits for the silence as usual.
TEST(Reception, FastFramingKnowsACompleteAnswerOnlyByItsLengthAndCrc) {
    using Bytes = std::vector<std::uint8_t>;
    // A function-3 answer with byte count 2 is 7 bytes, CRC included.
    const Bytes status = WithCrc(Bytes{0xF7, 0x03, 0x02, 0x00, 0x16});
    Bytes strayThenEcho{0x00, 0xFF, 0x13};
    strayThenEcho.insert(strayThenEcho.end(), Echo.begin(), Echo.end());
    Bytes badEcho = Echo;
    badEcho.back() ^= 0xFF;
    struct Case {
        const char* what;
        bool write; // the register-33 write, else the one-register read
        Bytes bytes;
        bool complete;
    };
    // An answer is complete only at the exact length the request expects and with a good CRC. A
    // write expects its 8-byte echo or a 5-byte exception whose code is 0x86. A read expects the
    // length its own byte count gives, even 4 bytes for one register, or exception 0x83. Stray
    // leading bytes are not skipped here.
    const std::vector<Case> cases{
        {"echo of the write", true, Echo, true},
        {"echo with a bad CRC", true, badEcho, false},
        {"echo less its last byte", true, Bytes(Echo.begin(), Echo.end() - 1), false},
        {"echo after stray bytes", true, strayThenEcho, false},
        {"exception to the write", true, WithCrc(Bytes{0xF7, 0x86, 0x02}), true},
        {"exception to another function", true, WithCrc(Bytes{0xF7, 0x83, 0x02}), false},
        {"answer to the read", false, status, true},
        {"exception to the read", false, WithCrc(Bytes{0xF7, 0x83, 0x02}), true},
        {"read answer's first five bytes", false, Bytes(status.begin(), status.begin() + 5), false},
        {"write's echo to the read", false, Echo, false},
        {"read answer of its own byte count", false,
         WithCrc(Bytes{0xF7, 0x03, 0x04, 0x00, 0x16, 0x00, 0x01}), true},
        {"read answer to the write", true, WithCrc(Bytes{0xF7, 0x03, 0x01, 0x00}), false},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        ASSERT_TRUE(c.write ? f.link.SendWriteRegister(33, 0xAA55)
                            : f.link.SendReadRegisters(0, 1));
        EXPECT_EQ(f.link.AnswerComplete(c.bytes), c.complete) << c.what;
    }

    // The bootloader's acknowledgement ends by its read length of two bytes, never by this
    // test, whatever the last register request expected.
    LinkFixture f;
    ASSERT_TRUE(f.link.SendWriteRegister(33, 0xAA55));
    // With the bootloader request kind, even a valid echo is not treated as complete.
    f.link.state.RequestKind = link::kind::Bootloader;
    EXPECT_FALSE(f.link.AnswerComplete(Echo));
}
