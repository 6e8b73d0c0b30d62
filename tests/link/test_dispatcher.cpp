#include "support/link_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;
using tarem::link::WithCrc;
using tarem::test::LinkFixture;

namespace {

// Puts an answer in the frame buffer as reception leaves it and dispatches it.
void dispatch(LinkFixture& f, std::uint8_t requestKind, const std::vector<std::uint8_t>& answer) {
    std::copy(answer.begin(), answer.end(), f.link.state.FrameBuffer.begin());
    f.link.state.ReceivedCount = static_cast<std::uint16_t>(answer.size());
    f.link.state.RequestKind = requestKind;
    f.memo.clear();
    f.link.DispatchResponse();
}

} // namespace

TEST(Dispatcher, ReadDecoderResultReplacesRequestKindOnlyWhereRegisteredSo) {
    LinkFixture f;
    f.link.registerReadDecoder(
        3, [](const link::Answer&) { return std::uint8_t{255}; }, true);
    f.link.registerReadDecoder(
        20, [](const link::Answer&) { return std::uint8_t{255}; }, false);
    const auto answer = WithCrc({0xF7, 0x03, 0x02, 0x00, 0x01});
    f.link.SendReadRegisters(25, 1);

    dispatch(f, 3, answer);
    EXPECT_EQ(f.link.state.RequestKind, 255);
    EXPECT_TRUE(f.lines().empty()); // refused: the decoder's own line only, no ОК.

    dispatch(f, 20, answer);
    EXPECT_EQ(f.link.state.RequestKind, 20);
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"   : ОК."}));
}

TEST(Dispatcher, ClosingLineByFunctionCode) {
    struct Case {
        std::uint8_t function;
        std::uint8_t requestKind;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0x03, 99, {"   : ОК."}},            // no decoder for this kind
        {0x06, 6, {"   : НЕВЕРНЫЙ ОТВЕТ."}}, // a write answered by a 5-byte frame
        {0x10, 6, {"   : НЕВЕРНЫЙ ОТВЕТ."}}, // and a multiple write
        {0x06, 255, {}},
        {0x83, 3, {"   : ОШИБКА."}},
        {0x86, 6, {"   : ОШИБКА."}},
        {0x90, 255, {"   : ОШИБКА."}}, // also after a CRC failure
        {0x04, 3, {}},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        f.link.SendReadRegisters(0, 1);
        dispatch(f, c.requestKind, WithCrc({0xF7, c.function, 0x02, 0x00, 0x16}));
        EXPECT_EQ(f.lines(), c.lines) << static_cast<int>(c.function);
    }
}

// An answer that does not fit its request never reaches a decoder and never ends with
// "ОК.": a read answered with another byte count (a cut block, the request's own echo,
// another request's answer), a read's answer to a write, a multiple write answered with
// another register or quantity. Reads of whole records take any number of them but none.
TEST(Dispatcher, AnAnswerThatDoesNotFitItsRequestIsAWrongAnswer) {
    const auto read16 = WithCrc({0xF7, 0x03, 0x01, 0x80, 0x00, 0x10});
    const auto write = WithCrc({0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55});
    const auto clock = WithCrc({0xF7, 0x10, 0x00, 0x40, 0x00, 0x01, 0x02, 0x12, 0x34});
    const auto records20 = WithCrc({0xF7, 0x03, 0x20, 0x00, 0x00, 0x14});
    auto readAnswer = [](std::uint8_t count, std::size_t bytes) {
        std::vector<std::uint8_t> a{0xF7, 0x03, count};
        a.resize(3 + bytes, 0x5A);
        return WithCrc(a);
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> request;
        std::uint8_t requestKind;
        std::vector<std::uint8_t> answer;
        bool fits;
    };
    const Case cases[] = {
        {"16 registers", read16, 88, readAnswer(32, 32), true},
        {"20 bytes for 16 registers", read16, 88, readAnswer(20, 20), false},
        {"a count beyond the bytes", read16, 88, readAnswer(32, 20), false},
        {"the read's own echo", read16, 88, read16, false},
        {"a read's answer to a write", write, 6, readAnswer(2, 2), false},
        {"a multiple write's answer", clock, 6, WithCrc({0xF7, 0x10, 0x00, 0x40, 0x00, 0x01}),
         true},
        {"another register", clock, 6, WithCrc({0xF7, 0x10, 0x00, 0x41, 0x00, 0x01}), false},
        {"three records", records20, 27, readAnswer(27, 27), true},
        {"no record", records20, 27, readAnswer(0, 0), false},
        {"part of a record", records20, 27, readAnswer(20, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkFixture f;
        int decoded = 0;
        f.link.registerReadDecoder(
            88, [&](const link::Answer&) { return static_cast<std::uint8_t>(++decoded); }, true);
        f.link.registerReadDecoder(
            27, [&](const link::Answer&) { return static_cast<std::uint8_t>(++decoded); }, true,
            {link::AnswerSize::Rule::Records, 9});
        std::vector<std::uint8_t> request(c.request.begin(), c.request.end());
        ASSERT_TRUE(f.link.SendFrame(request, static_cast<std::uint8_t>(c.answer.size())));
        f.link.state.RequestKind = c.requestKind;
        f.answer(c.answer);
        f.loop.advance(5);
        EXPECT_EQ(decoded, c.fits && c.requestKind != 6 ? 1 : 0);
        EXPECT_EQ(f.lines().back(), c.fits ? "   : ОК." : "   : НЕВЕРНЫЙ ОТВЕТ.");
    }
}

TEST(Dispatcher, OnlyTheRequestsOwnEchoRunsTheWriteDecoderOfItsKind) {
    struct Case {
        const char* what;
        bool sendResetWrite; // else a status read was the request
        std::vector<std::uint8_t> answer;
        std::uint8_t requestKind;
        bool decoded;
    };
    const auto resetEcho = WithCrc({0xF7, 0x06, 0x00, 0x84, 0xAA, 0x55});
    const Case cases[] = {
        {"the reset write's echo", true, resetEcho, 3, true},
        {"the same echo as a plain write", true, resetEcho, 6, false},
        // A late echo of a write arriving while a status read (kind 3) is awaited must
        // never be taken for the factory reset.
        {"a write echo during a status read", false, resetEcho, 3, false},
        {"another value", true, WithCrc({0xF7, 0x06, 0x00, 0x84, 0xAA, 0x56}), 3, false},
        {"another address", true, WithCrc({0x05, 0x06, 0x00, 0x84, 0xAA, 0x55}), 3, false},
        {"a cut echo", true, WithCrc({0xF7, 0x06, 0x00}), 3, false},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        std::vector<int> ran;
        for (int k : {1, 2, 3}) {
            f.link.registerWriteDecoder(static_cast<std::uint8_t>(k),
                                        [&ran, k](const link::Answer&) { ran.push_back(k); });
        }
        if (c.sendResetWrite) {
            f.link.SendWriteRegister(132, 0xAA55);
        } else {
            f.link.SendReadRegisters(0, 32);
        }
        dispatch(f, c.requestKind, c.answer);
        EXPECT_EQ(ran, c.decoded && c.requestKind == 3 ? std::vector<int>{3} : std::vector<int>{})
            << c.what;
        const bool echo = c.decoded || (c.sendResetWrite && c.answer == resetEcho);
        EXPECT_EQ(f.lines(), std::vector<std::string>{echo ? "   : ОК." : "   : НЕВЕРНЫЙ ОТВЕТ."})
            << c.what;
    }
}

TEST(Dispatcher, AStaleEchoIsNotTakenAsTheAnswerToANewerWrite) {
    LinkFixture f;
    std::vector<std::uint8_t> addresses;
    f.link.registerWriteDecoder(1, [&](const link::Answer& a) { addresses.push_back(a.low(1)); });
    // The first address change is not answered in time: the exchange ends in a time-out.
    ASSERT_TRUE(f.link.SendWriteRegister(1, 12));
    f.link.state.RequestKind = 1;
    f.loop.advance(600);
    ASSERT_EQ(f.lines().back(), "   : TIME OUT.");
    // A second change goes out, and the first one's echo arrives now.
    ASSERT_TRUE(f.link.SendWriteRegister(1, 30));
    f.link.state.RequestKind = 1;
    f.answer(WithCrc({0xF7, 0x06, 0x00, 0x01, 0x00, 0x0C}));
    f.loop.advance(5);
    EXPECT_TRUE(addresses.empty());
    EXPECT_EQ(f.lines().back(), "   : НЕВЕРНЫЙ ОТВЕТ.");
    EXPECT_FALSE(f.port.isOpen());
    EXPECT_EQ(f.link.state.RequestKind, 0);
    // The next exchange is answered normally.
    ASSERT_TRUE(f.link.SendWriteRegister(1, 30));
    f.link.state.RequestKind = 1;
    f.answer(WithCrc({0xF7, 0x06, 0x00, 0x01, 0x00, 0x1E}));
    f.loop.advance(5);
    EXPECT_EQ(addresses, std::vector<std::uint8_t>{30});
}

TEST(Dispatcher, AWrongEchoEndsTheRunningOperationLikeAFailedExchange) {
    LinkFixture f;
    std::vector<std::uint8_t> ended;
    f.link.registerOperation(144, 160, [&] { ended.push_back(f.link.state.OperationMode); });
    f.link.state.OperationMode = 150;
    ASSERT_TRUE(f.link.SendWriteRegister(406, 0x0040));
    f.answer(WithCrc({0xF7, 0x06, 0x01, 0x96, 0x00, 0x41}));
    f.loop.advance(5);
    EXPECT_EQ(f.link.state.OperationMode, 0);
    EXPECT_EQ(ended.size(), 1U);
    EXPECT_FALSE(f.link.Timer_Programm.running());
}

TEST(Dispatcher, PlainWriteEchoReadsRequestAnswerAndOk) {
    LinkFixture f;
    f.link.SendWriteRegister(33, 0xAA55);
    f.link.state.RequestKind = 6;
    f.answer({0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55, 0x73, 0xC9});
    f.loop.advance(5);
    EXPECT_EQ(f.lines(), (std::vector<std::string>{"TX : F7 06 00 21 AA 55 73 C9 ",
                                                   "RX : F7 06 00 21 AA 55 73 C9 ", "   : ОК."}));
}
