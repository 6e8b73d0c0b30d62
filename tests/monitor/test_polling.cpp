/*
 * Runs the status poll on the simulated panel in virtual time and checks request times against the
 * times exchanges ended, as StatusFixture records them. Polling starts with CB_X0 checked and a
 * BUTT_A1 click. It sets mode 255, hides every tab sheet but TeTabSheet3, and disables CB_X0,
 * CustomItem2 and CustomItem4, and a second click restores all of it. The tests pin the gaps: 20
 * ms to the first read, 1000 ms from each end to the next read, and the deferral of a command
 * clicked while an answer is awaited. They also check that a port failure ends polling.
 */
#include "status_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;
using Fault = sim::SimulatedLine::Fault;
using test::StatusFixture;
using test::StatusRead;

namespace {

// Polling starts this far into virtual time, so the first request's time, Start + 20, differs from
// the start of the loop.
constexpr std::int64_t Start = 100;

// Polling as the technician sees it while it runs, or after it stopped.
void expectPolling(StatusFixture& f, bool polling) {
    EXPECT_EQ(f.mode(), polling ? 255 : 0);
    EXPECT_EQ(f.page.BUTT_A1.caption(), polling ? "СТОП" : "ЗАПРОС ПАРАМЕТРОВ");
    EXPECT_EQ(f.page.CB_X0.enabled(), !polling);
    // Every tab sheet but TeTabSheet3 is hidden while polling runs.
    for (const ui::TabSheet* p : {&f.frame.TeTabSheet2, &f.frame.TeTabSheet1, &f.frame.TeTabSheet4,
                                  &f.frame.TeTabSheet5, &f.frame.TeTabSheet6}) {
        EXPECT_EQ(p->visible(), !polling) << p->caption();
    }
    EXPECT_TRUE(f.frame.TeTabSheet3.visible());
    EXPECT_EQ(f.frame.CustomItem2.enabled(), !polling);
    EXPECT_EQ(f.frame.CustomItem4.enabled(), !polling);
}

TEST(Polling, FirstReadAfter20msThenEvery1000msAfterEachExchangeEnds) {
    StatusFixture f;
    f.loop.advance(Start);
    f.startPolling();
    expectPolling(f, true);

    ASSERT_TRUE(f.advanceToEnd(1));
    // Each queued fault spoils only the next exchange. The second exchange ends in a time-out 500
    // ms after its request, and the third in a CRC error.
    f.line.queueFault(Fault::NoAnswer);
    ASSERT_TRUE(f.advanceToEnd(2));
    f.line.queueFault(Fault::BadCrc);
    ASSERT_TRUE(f.advanceToEnd(3));
    ASSERT_TRUE(f.advanceToRequest(4));

    const auto& rq = f.requests();
    const auto ends = f.ends();
    EXPECT_EQ(rq[0].timeMs, Start + 20);
    EXPECT_EQ(ends[0].text, "   : ОК.");
    EXPECT_EQ(ends[1].text, "   : TIME OUT.");
    EXPECT_EQ(ends[1].timeMs, rq[1].timeMs + 500);
    EXPECT_EQ(ends[2].text, "   : CRC ERROR.");
    // Whether the exchange ended in OK, time-out or CRC error, the next read goes out 1000 ms
    // after that end. For the time-out, that is 1500 ms after its request.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(test::head(rq[i + 1]), StatusRead);
        EXPECT_EQ(rq[i + 1].timeMs, ends[i].timeMs + 1000) << "poll " << i + 2;
    }
    expectPolling(f, true);
}

TEST(Polling, StopRestoresTheWindowAndLaterTicksSendNothing) {
    StatusFixture f;
    // Two rounds show that polling can be started again after a stop. The stop falls 300 ms after
    // an end, before the next poll tick, and no request follows within 5 s.
    for (int round = 0; round < 2; ++round) {
        f.startPolling();
        ASSERT_TRUE(f.advanceToEnd(f.ends().size() + 2));
        f.loop.advance(300); // between two polls
        const std::size_t sent = f.requests().size();
        f.page.BUTT_A1.click();
        expectPolling(f, false);
        f.loop.advance(5000);
        EXPECT_EQ(f.requests().size(), sent);
    }
}

TEST(Polling, StopWhileAPollAnswerIsAwaitedStillDecodesIt) {
    StatusFixture f;
    f.panel.setLoopState(1, 5);
    f.startPolling();
    ASSERT_TRUE(f.advanceToRequest(1));
    // Polling is stopped 10 ms after the request, before its answer comes. The answer is still
    // decoded into the grid, and no later request is sent.
    f.loop.advance(10);
    f.page.BUTT_A1.click();
    expectPolling(f, false);
    f.loop.advance(5000);
    EXPECT_EQ(f.requests().size(), 1U);
    EXPECT_EQ(f.page.StatusGrid_A.cell(1, 1), "  тревога");
}

TEST(Polling, StartedWhileASingleReadIsOutstandingWaitsForItsEnd) {
    StatusFixture f;
    // BUTT_A1 clicked before CB_X0 is checked sends a single read. Polling started during that
    // exchange sends its first poll 1000 ms after the read ends, not 20 ms after the start.
    f.page.BUTT_A1.click();
    f.loop.advance(10);
    f.startPolling();
    ASSERT_TRUE(f.advanceToRequest(2));
    EXPECT_EQ(f.requests()[1].timeMs, f.ends()[0].timeMs + 1000);
}

TEST(Polling, CommandClickedWhileAPollAnswerIsAwaitedIsReplayedAfterIt) {
    StatusFixture f;
    f.loop.advance(Start);
    f.startPolling();
    ASSERT_TRUE(f.advanceToRequest(1));
    f.loop.advance(30);
    // The write is held while the poll answer is awaited and goes out 20 ms after the poll ends.
    // The next poll follows 500 ms after the write ends, and the regular 1000 ms gap resumes after
    // that.
    f.page.BUTT_A7.click();
    EXPECT_EQ(f.requests().size(), 1U);
    ASSERT_TRUE(f.advanceToRequest(4));

    const auto& rq = f.requests();
    const auto ends = f.ends();
    EXPECT_EQ(test::head(rq[1]), test::writeHead(247, 33, 0xAA55));
    EXPECT_EQ(rq[1].timeMs, ends[0].timeMs + 20);
    EXPECT_EQ(test::head(rq[2]), StatusRead);
    EXPECT_EQ(rq[2].timeMs, ends[1].timeMs + 500);
    EXPECT_EQ(rq[3].timeMs, ends[2].timeMs + 1000);
    EXPECT_EQ(ends[1].text, "   : ОК.");
}

TEST(Polling, CommandClickedBetweenPollsIsSentAtOnce) {
    StatusFixture f;
    f.startPolling();
    ASSERT_TRUE(f.advanceToEnd(1));
    f.loop.advance(300);
    const std::int64_t clicked = f.loop.nowMs();
    // The write is sent at the click, and the next poll follows 500 ms after it ends, as after a
    // replayed command.
    f.page.BUTT_A8.click();
    ASSERT_TRUE(f.advanceToRequest(3));

    const auto& rq = f.requests();
    EXPECT_EQ(test::head(rq[1]), test::writeHead(247, 33, 0xAA01));
    EXPECT_EQ(rq[1].timeMs, clicked);
    EXPECT_EQ(rq[2].timeMs, f.ends()[1].timeMs + 500) << "the pending poll tick is cancelled";
}

TEST(Polling, LoopButtonWithNoModeBoxLeavesPollingRunning) {
    StatusFixture f;
    f.page.CB_Y0.setChecked(false);
    f.startPolling();
    ASSERT_TRUE(f.advanceToRequest(1));
    f.loop.advance(30);
    // Neither click sends anything, since no mode box is checked. The poll schedule stays at 1000
    // ms, and nothing is left deferred.
    f.page.BUTT_X1A.click(); // while the poll answer is awaited
    ASSERT_TRUE(f.advanceToEnd(1));
    f.loop.advance(300);
    f.page.BUTT_X2A.click(); // between two polls
    ASSERT_TRUE(f.advanceToRequest(2));

    EXPECT_EQ(test::head(f.requests()[1]), StatusRead);
    EXPECT_EQ(f.requests()[1].timeMs, f.ends()[0].timeMs + 1000);
    EXPECT_EQ(f.link.state.ActionDeferred, 0);
}

TEST(Polling, DeferredLoopCommandWhoseModeWasClearedMeanwhileIsDropped) {
    StatusFixture f;
    f.startPolling();
    ASSERT_TRUE(f.advanceToRequest(1));
    f.loop.advance(30);
    f.page.BUTT_X1A.click();
    // The box is cleared after the click but before the poll ends, so the deferred command is
    // dropped. Only status reads follow, the next one 40 ms after the poll ends, and Timer_Wait is
    // not left running.
    f.page.CB_Y0.setChecked(false);
    ASSERT_TRUE(f.advanceToRequest(3));

    for (const auto& r : f.requests()) {
        EXPECT_EQ(test::head(r), StatusRead);
    }
    EXPECT_EQ(f.requests()[1].timeMs, f.ends()[0].timeMs + 40);
    EXPECT_FALSE(f.link.Timer_Wait.running());
}

// A port that fails when polling needs it ends polling and restores the window; the port
// error line stays in the log and polling can be started again.
TEST(Polling, PortFailureEndsPollingAndRestoresTheWindow) {
    enum class Trigger { PollStep, Command };
    struct Case {
        Trigger trigger;
        bool failOpen;
    };
    // The three cases are an open failure at a poll step, a write failure at a poll step, and an
    // open failure when a command is sent.
    for (const Case& c : {Case{Trigger::PollStep, true}, Case{Trigger::PollStep, false},
                          Case{Trigger::Command, true}}) {
        StatusFixture f;
        f.startPolling();
        ASSERT_TRUE(f.advanceToEnd(1));
        f.loop.advance(300);
        // The faults are set 300 ms after a poll ended, so the next poll tick or the command meets
        // them within the 1000 ms advance.
        c.failOpen ? f.line.setFailOpen(true) : f.line.setFailWrite(true);
        if (c.trigger == Trigger::Command) {
            f.page.BUTT_A7.click();
        }
        f.loop.advance(1000);

        expectPolling(f, false);
        // The port error line is second to last, with one more line after it.
        EXPECT_EQ(f.log().end()[-2], "   : ОШИБКА ОТКРЫТИЯ ПОРТА COM1");
        // Ending polling this way clears ControlUpdateGuard and RequestKind and stops
        // Timer_Programm.
        EXPECT_EQ(f.link.state.ControlUpdateGuard, 0);
        EXPECT_EQ(f.link.state.RequestKind, 0);
        EXPECT_FALSE(f.link.Timer_Programm.running());

        f.line.setFailOpen(false);
        f.line.setFailWrite(false);
        const std::size_t sent = f.requests().size();
        // With the faults cleared, one click restarts polling, and a status read follows.
        f.page.BUTT_A1.click();
        expectPolling(f, true);
        ASSERT_TRUE(f.advanceToRequest(sent + 1));
        EXPECT_EQ(test::head(f.requests().back()), StatusRead);
    }
}

} // namespace
