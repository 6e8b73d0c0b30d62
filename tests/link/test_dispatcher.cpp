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
        3, [] { return std::uint8_t{255}; }, true);
    f.link.registerReadDecoder(
        20, [] { return std::uint8_t{255}; }, false);
    const auto answer = WithCrc({0xF7, 0x03, 0x02, 0x00, 0x01});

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
        {0x03, 99, {"   : ОК."}}, // no decoder for this kind
        {0x06, 6, {"   : ОК."}},
        {0x10, 6, {"   : ОК."}},
        {0x06, 255, {}},
        {0x83, 3, {"   : ОШИБКА."}},
        {0x86, 6, {"   : ОШИБКА."}},
        {0x90, 255, {"   : ОШИБКА."}}, // also after a CRC failure
        {0x04, 3, {}},
    };
    for (const Case& c : cases) {
        LinkFixture f;
        dispatch(f, c.requestKind, WithCrc({0xF7, c.function, 0x02}));
        EXPECT_EQ(f.lines(), c.lines) << static_cast<int>(c.function);
    }
}

TEST(Dispatcher, FunctionSixAnswerRunsTheWriteDecoderOfTheRequestKind) {
    LinkFixture f;
    std::vector<int> ran;
    for (int k : {1, 2, 3}) {
        f.link.registerWriteDecoder(static_cast<std::uint8_t>(k), [&ran, k] { ran.push_back(k); });
    }
    const auto echo = WithCrc({0xF7, 0x06, 0x00, 0x84, 0xAA, 0x55});
    dispatch(f, 3, echo); // a write echo during a status read still runs kind 3
    dispatch(f, 6, echo);
    EXPECT_EQ(ran, (std::vector<int>{3}));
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
