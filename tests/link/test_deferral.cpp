/*
 * Exercises how the link holds back a user command while a polling operation waits for an answer,
 * and how its sequencer times the next step. The Fixture registers a step for code 255 that sends
 * one status read. It also has a command that either sends a write at once or hands itself to
 * DeferIfBusy for replay. Each frame sent is logged with its virtual time, so the tests compare
 * exact millisecond schedules. These follow from the panel answering 10 ms after a request and an
 * exchange ending 5 ms after its last byte.
 */
#include "support/link_fixture.h"
#include "ui/window_frame.h"

#include <gtest/gtest.h>

using namespace tarem;
using tarem::link::WithCrc;

namespace {

const std::vector<std::uint8_t> StatusAnswer = WithCrc({0xF7, 0x03, 0x02, 0x00, 0x16});
const std::vector<std::uint8_t> CommandEcho = {0xF7, 0x06, 0x00, 0x21, 0xAA, 0x55, 0x73, 0xC9};
constexpr int Answer = 10; // the scripted panel answers 10 ms after each request

// A polling-like operation (code 255) and a status command that is admitted while idle or
// polling, on a scripted panel that answers every request after 10 ms unless told not to.
struct Fixture : test::LinkFixture {
    // Every frame the fixture sent, with the virtual time it went out; times() filters this list
    // by function code.
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> sent;
    bool panelAnswers = true;
    bool ended = false;
    std::function<bool()> admission = [this] { return link.IdleOrPolling(); };

    Fixture() {
        // The step always sets the 1000 ms interval but skips its send while an answer is still
        // awaited (RequestKind not 0). After sending, it marks the awaited answer as kind 3.
        link.registerStep(255, [this] {
            link.Timer_Programm.setInterval(1000);
            if (link.state.RequestKind != 0) {
                return;
            }
            link.state.ControlUpdateGuard = 1;
            if (link.SendReadRegisters(0, 1)) {
                onSent();
            }
            link.state.RequestKind = 3;
        });
        link.registerOperation(255, 255, [this] { ended = true; });
    }

    void command(ui::Object& sender) {
        lastSender = sender.name();
        // When DeferIfBusy takes the command, it keeps this lambda. The replay calls command again
        // with the wait timer as sender, which is why lastSender becomes Timer_Wait.
        if (!admission() || link.DeferIfBusy([this](ui::Object& s) { command(s); })) {
            return;
        }
        if (link.SendWriteRegister(33, 0xAA55)) {
            onSent();
        }
        link.state.RequestKind = 6;
    }
    void click() { command(commandButton); }

    void onSent() {
        const auto frame = port.written.back();
        sent.emplace_back(loop.nowMs(), frame);
        if (panelAnswers) {
            // The reply is chosen by the sent frame's function code: reads get the status answer,
            // and anything else gets the fixed echo of the register-33 write.
            loop.schedule(Answer, [this, frame] {
                port.deliver(frame[1] == 3 ? StatusAnswer : CommandEcho);
            });
        }
    }
    std::vector<std::int64_t> times(std::uint8_t function) const {
        std::vector<std::int64_t> t;
        for (const auto& [when, frame] : sent) {
            if (frame[1] == function) {
                t.push_back(when);
            }
        }
        return t;
    }

    ui::Object commandButton{"BUTT_A7"};
    std::string lastSender;
};

} // namespace

TEST(LinkState, StartsIdleWithItsStartValuesAndStoppedTimers) {
    ui::VirtualEventLoop loop;
    test::ScriptedPort port;
    ui::WindowFrame frame;
    link::Link link{loop, port, frame.TeMemo1};
    const link::LinkState& s = link.state;
    EXPECT_EQ(s.DeviceAddress, 247);
    EXPECT_EQ(s.BaudIndex, 3);
    EXPECT_EQ(s.SearchDelay, 150);
    EXPECT_EQ(s.PresetRegister, 83);
    EXPECT_EQ(s.OperationMode, 0);
    EXPECT_EQ(s.RequestKind, 0);
    // The 5 ms Rx and 20 ms wait intervals give the exchange-end delay and the replay spacing that
    // the deferral tests count on.
    const std::pair<const ui::Timer*, int> timers[] = {
        {&link.Timer_Rx, 5}, {&link.Timer_Programm, 20}, {&link.Timer_Wait, 20}};
    for (const auto& [timer, interval] : timers) {
        EXPECT_FALSE(timer->running()) << timer->name();
        EXPECT_EQ(timer->interval(), interval) << timer->name();
    }
    EXPECT_FALSE(link.Timer_Wait.onTick()) << "no action waits";
    EXPECT_EQ(frame.TeMemo1.color(), ui::Navy);
    EXPECT_EQ(frame.TeMemo1.lines(), (std::vector<std::string>{"TX :", "RX :"}));
}

TEST(Deferral, CommandDuringAwaitedPollIsReplayed20msAfterItAndPollingResumes500msLater) {
    Fixture f;
    f.link.StartOperation(255, 20);
    f.loop.advance(25); // poll sent at 20, answered at 30, exchange ends at 35
    f.click();
    EXPECT_EQ(f.link.state.ActionDeferred, 1);
    EXPECT_TRUE(f.sent.size() == 1);
    f.loop.advance(3000);
    // Command 20 ms after the poll's end (35), its echo at 65, end at 70;
    // next poll 500 ms later, then every 1000 ms after each exchange ends (15 ms each).
    EXPECT_EQ(f.times(6), (std::vector<std::int64_t>{55}));
    EXPECT_EQ(f.lastSender, "Timer_Wait");
    EXPECT_EQ(f.times(3), (std::vector<std::int64_t>{20, 570, 1585, 2600}));
}

TEST(Deferral, CommandBetweenPollsIsSentAtOnceAndCancelsThePendingTick) {
    Fixture f;
    f.link.StartOperation(255, 20);
    f.loop.advance(500); // poll at 20, ended at 35, next tick due at 1035
    f.click();
    EXPECT_EQ(f.link.state.ActionDeferred, 0);
    f.loop.advance(1000);
    EXPECT_EQ(f.times(6), (std::vector<std::int64_t>{500}));
    // The command's exchange ends at 515, and the next poll follows 500 ms later at 1015,
    // replacing the tick that was due at 1035.
    EXPECT_EQ(f.times(3), (std::vector<std::int64_t>{20, 1015}));
}

TEST(Deferral, IdleActionIsNeverDeferred) {
    Fixture f;
    f.link.SendReadRegisters(0, 1);
    f.link.state.RequestKind = 3;
    f.click(); // a response is awaited, but no operation runs: sent at once
    EXPECT_EQ(f.port.written.size(), 2U);
    EXPECT_EQ(f.link.state.ActionDeferred, 0);
}

TEST(Deferral, ReplayWhoseAdmissionFailsIsRetriedEvery20ms) {
    Fixture f;
    f.link.StartOperation(255, 20);
    f.loop.advance(25);
    f.click(); // deferred
    bool admitted = false;
    f.admission = [&] { return admitted; };
    f.loop.advance(10 + 20 + 20 + 20); // poll ends at 35, replays at 55, 75, 95 fail
    EXPECT_TRUE(f.link.Timer_Wait.running());
    EXPECT_TRUE(f.times(6).empty());
    admitted = true;
    f.loop.advance(20);
    // The command is sent on the first replay after admission turns true, at 95 + 20 = 115, and
    // the wait timer then stops.
    EXPECT_EQ(f.times(6), (std::vector<std::int64_t>{115}));
    EXPECT_FALSE(f.link.Timer_Wait.running());
}

TEST(Deferral, TimeoutWhileAnActionWaitsReplaysItAndDoesNotRestartTheSequencer) {
    Fixture f;
    f.panelAnswers = false;
    f.link.StartOperation(255, 20);
    f.loop.advance(25);
    f.click();
    f.panelAnswers = true;
    // The unanswered poll from 20 times out at 520. The deferred command goes out 20 ms later at
    // 540, and the sequencer stays stopped.
    f.loop.advance(495); // poll times out at 520
    EXPECT_EQ(f.lines().back(), "   : TIME OUT.");
    EXPECT_FALSE(f.link.Timer_Programm.running());
    f.loop.advance(20);
    EXPECT_EQ(f.times(6), (std::vector<std::int64_t>{540}));
}

TEST(Sequencer, StepThatCannotSendEndsTheOperationThroughItsEndRoutine) {
    Fixture f;
    f.port.failOpen = true;
    f.link.StartOperation(255, 20);
    f.loop.advance(20);
    EXPECT_EQ(f.link.state.OperationMode, 0);
    EXPECT_TRUE(f.ended);
    // The port-open error is the second-last memo line, and nothing is written even 5 s later.
    EXPECT_EQ(f.lines().end()[-2], "   : ОШИБКА ОТКРЫТИЯ ПОРТА COM1");
    f.loop.advance(5000);
    EXPECT_EQ(f.port.written.size(), 0U);
}

TEST(Sequencer, TickInACodeWithoutAStepDoesNothingAndStopsTheTimer) {
    Fixture f;
    // Code 77 has no registered step, so its first tick stops the timer but leaves the operation
    // code set.
    f.link.StartOperation(77, 20);
    f.loop.advance(100);
    EXPECT_FALSE(f.link.Timer_Programm.running());
    EXPECT_EQ(f.link.state.OperationMode, 77);
}
