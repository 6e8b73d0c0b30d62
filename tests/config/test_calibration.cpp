/*
 * Tests the model choice on the calibration page, and that the configuration decoders reject
 * answers with a wrong or unfulfilled byte count. The model is read from register 0 with one
 * function-3 request: 22 ticks RB_D0 and 23 ticks RB_D1. Choosing a model writes register 131
 * first and then the model to register 0. ResultLines watches the link so a test can see, in
 * order, how each exchange after its construction ended and what the log showed.
 */
#include "config_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarem;

TEST(ModelPage, ShowingThePageReadsTheModelAndWritesNothingBack) {
    struct Case {
        std::uint16_t model;
        bool sixteen;
        bool eight;
    };
    const Case cases[] = {{22, true, false}, {23, false, true}, {5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        test::ConfigFixture f;
        // The panel first holds the other model, so the read on showing the page ticks the
        // opposite button, and the explicit read must replace it. Model 5 matches neither button,
        // so both end up unticked.
        f.panel.setModel(c.model == 22 ? 23 : 22);
        f.show(f.frame.TeTabSheet6);
        ASSERT_TRUE(f.settle());
        f.panel.setModel(c.model);
        f.calibration.TeButton3.click();
        ASSERT_TRUE(f.settle());
        EXPECT_EQ(f.calibration.RB_D0.checked(), c.sixteen);
        EXPECT_EQ(f.calibration.RB_D1.checked(), c.eight);
        const auto sent = f.sent();
        // Two reads: the one from showing the page and the one from the button.
        ASSERT_EQ(sent.size(), 2U) << "two reads, no write";
        EXPECT_EQ(sent[1].function, 3);
        EXPECT_EQ(sent[1].reg, 0);
        EXPECT_EQ(sent[1].value, 1);
        EXPECT_EQ(f.log().back(), "   : ОК.");
    }
}

TEST(ModelPage, ChoosingAModelUnlocksThenWritesItAndAReadShowsIt) {
    test::ConfigFixture f;
    f.show(f.frame.TeTabSheet6);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.calibration.RB_D0.checked());

    const std::size_t before = f.requestCount();
    // Clicking RB_D1 sends the write to 131 with 0x5C2E and then 23 to register 0.
    f.calibration.RB_D1.click();
    ASSERT_TRUE(f.settle());
    const auto w = f.writes(before);
    ASSERT_EQ(w.size(), 2U);
    EXPECT_EQ(w[0].reg, 131);
    EXPECT_EQ(w[0].value, 0x5C2E);
    EXPECT_EQ(w[1].reg, 0);
    EXPECT_EQ(w[1].value, 23);
    const auto ends = f.ends();
    // The model write's own exchange ends last, so the unlock's end is the second-last entry; the
    // model write goes out 20 ms after it.
    EXPECT_EQ(w[1].timeMs, ends[ends.size() - 2] + 20) << "20 ms after the unlock's exchange";
    EXPECT_EQ(f.panel.reg(0), 23);

    // Choosing RB_D0 writes 22 the same way, adding two writes. The later read after setModel(23)
    // ticks RB_D1 and writes nothing, so four writes in all follow `before`.
    f.calibration.RB_D0.click();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.panel.reg(0), 22);
    f.panel.setModel(23);
    f.calibration.TeButton3.click();
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.calibration.RB_D1.checked());
    EXPECT_EQ(f.writes(before).size(), 4U);
}

TEST(ModelPage, AChoiceWhileTheReadIsAwaitedOrAnOperationRunsDoesNothing) {
    test::ConfigFixture f;
    f.show(f.frame.TeTabSheet6);
    // Right after showing the page, the page's read is still pending, so the click sends nothing
    // and that read's answer leaves RB_D0 ticked.
    f.calibration.RB_D1.click();
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.calibration.RB_D0.checked()) << "the read replaces the click";
    EXPECT_EQ(f.requestCount(), 1U);

    // Two loop reads are out, so an operation runs. Neither the show handler nor ticking RB_D1
    // adds a request: the 9 are the earlier model read and the loop page's eight reads.
    f.loops.BUTT_C1.click();
    ASSERT_TRUE(f.advanceToRequest(2));
    f.calibration.TeTabSheet6Show(f.frame.TeTabSheet6);
    f.calibration.RB_D1.setChecked(true);
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(f.writes().empty());
    EXPECT_EQ(f.requestCount(), 9U);
}

TEST(ModelPage, AnUnansweredUnlockWritesNoModel) {
    test::ConfigFixture f;
    // The unlock write gets no answer, so the model write never follows. Only the write to 131 is
    // on the line, and register 0 keeps 22.
    f.line.queueFault(sim::SimulatedLine::Fault::NoAnswer);
    f.calibration.RB_D1.click();
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.writes().size(), 1U);
    EXPECT_EQ(f.writes()[0].reg, 131);
    EXPECT_EQ(f.panel.reg(0), 22);
    EXPECT_EQ(f.link.state.OperationMode, 0);
}

// The last line of every exchange, as the traffic log ends it, and how it ended.
struct ResultLines final : link::Link::ExchangeObserver {
    // Registers itself on construction and removes itself in the destructor, so it must not
    // outlive the fixture. Copying is deleted because each instance registers and unregisters
    // exactly once.
    explicit ResultLines(test::ConfigFixture& fixture) : f(fixture) { f.link.addObserver(*this); }
    ~ResultLines() override { f.link.removeObserver(*this); }
    ResultLines(const ResultLines&) = delete;
    ResultLines& operator=(const ResultLines&) = delete;
    void requestLogged() override {}
    // The log's last line is taken when the exchange ends, so index i of lines and of ends
    // describes the same exchange.
    void exchangeEnded(const link::ExchangeResult& result) override {
        lines.push_back(f.log().back());
        ends.push_back(result.end);
    }

    test::ConfigFixture& f;
    std::vector<std::string> lines;
    std::vector<link::ExchangeEnd> ends;
};

// An answer whose byte count is not the one asked for, or that lacks bytes its count
// claims, sets no control from older bytes left in the buffer, and its exchange ends as a
// wrong answer, never "ОК.".
TEST(ConfigDecoders, ACutOrMiscountedAnswerChangesNothing) {
    using State = std::function<std::vector<int>(test::ConfigFixture&)>;
    struct Case {
        const char* name;
        State state;
        std::function<void(test::ConfigFixture&)> read;
        // With 0, the answer is queued before the click; with 1, the test waits until the first
        // request is out and then queues it.
        std::size_t answerIndex; // which request of the read gets the bad answer
        std::vector<std::uint8_t> answer;
    };
    auto parametersRead = [](test::ConfigFixture& f) { f.parameters.BUTT_A2.click(); };
    auto loopRead = [](test::ConfigFixture& f) { f.loops.BUTT_C1.click(); };
    auto matrixRead = [](test::ConfigFixture& f) { f.aspt.TeButton2.click(); };
    auto modelRead = [](test::ConfigFixture& f) { f.calibration.TeButton3.click(); };
    const State parametersPage = [](test::ConfigFixture& f) {
        return test::ConfigFixture::snapshot(f.frame.TeTabSheet2);
    };
    const State loopPage = [](test::ConfigFixture& f) {
        return test::ConfigFixture::snapshot(f.frame.TeTabSheet1);
    };
    // Lists the ticks column by column, rows 1–16 each, so matrixPage covers the masks and
    // groupColumn covers only column 17.
    auto columns = [](int first, int last) -> State {
        return [first, last](test::ConfigFixture& f) {
            std::vector<int> out;
            for (int c = first; c <= last; ++c) {
                for (int a = 1; a <= 16; ++a) {
                    out.push_back(f.aspt.CB_X(c, a).checked() ? 1 : 0);
                }
            }
            return out;
        };
    };
    const State matrixPage = columns(1, 16);
    const State groupColumn = columns(17, 17);
    const State modelPage = [](test::ConfigFixture& f) {
        return test::ConfigFixture::snapshot(f.frame.TeTabSheet6);
    };
    // Claims 32 bytes, carries 4: registers that differ from what the page shows.
    const auto cut32 = link::WithCrc({247, 3, 32, 0x00, 0x02, 0x00, 0x02});
    // A correctly framed answer claiming 30 bytes and carrying all 30, each set to 2: only its
    // count is wrong.
    std::vector<std::uint8_t> count30{247, 3, 30};
    count30.resize(3 + 30, 2);
    // The model cases claim 2 bytes with none following, or carry 4 bytes where a single register
    // was asked for.
    const Case cases[] = {
        {"parameters, cut", parametersPage, parametersRead, 0, cut32},
        {"parameters, count 30", parametersPage, parametersRead, 0, link::WithCrc(count30)},
        {"loop types, cut", loopPage, loopRead, 0, cut32},
        {"matrix, cut", matrixPage, matrixRead, 0, cut32},
        {"group, cut", groupColumn, matrixRead, 1, cut32},
        {"model, no data", modelPage, modelRead, 0, link::WithCrc({247, 3, 2})},
        {"model, count 4", modelPage, modelRead, 0, link::WithCrc({247, 3, 4, 0, 23, 0, 23})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigFixture f;
        c.read(f); // a full read first fills the buffer with real values
        ASSERT_TRUE(f.settle());
        const auto before = c.state(f);
        const std::size_t first = f.requestCount();
        // What a decoder reading old bytes or a shorter block would show instead.
        f.panel.setModel(23);
        for (std::uint16_t r : {256, 257, 384, 385, 400, 401, 397}) {
            f.panel.setReg(r, 2);
        }
        if (c.answerIndex == 0) {
            f.line.queueAnswer(c.answer);
        }
        // Constructed only now, so index 0 is the first exchange of the second read.
        const ResultLines results(f);
        c.read(f);
        if (c.answerIndex > 0) {
            ASSERT_TRUE(f.advanceToRequest(first + c.answerIndex));
            f.line.queueAnswer(c.answer);
        }
        ASSERT_TRUE(f.settle());
        ASSERT_GT(results.lines.size(), c.answerIndex);
        EXPECT_EQ(results.lines[c.answerIndex], "   : НЕВЕРНЫЙ ОТВЕТ.");
        EXPECT_EQ(results.ends[c.answerIndex], link::ExchangeEnd::WrongAnswer);
        // The controls must still match the snapshot from the first read, and nothing may have
        // been written.
        EXPECT_EQ(c.state(f), before);
        EXPECT_TRUE(f.writes().empty());
    }
}
