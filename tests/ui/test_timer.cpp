/*
 * Checks Timer against the virtual clock of VirtualEventLoop; each tick is logged as name@time, so
 * every expected vector shows both the order and the time of the ticks.
 */
#include "ui/timer.h"
#include "ui/virtual_event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tarem::ui::Object;
using tarem::ui::Timer;
using tarem::ui::VirtualEventLoop;

namespace {

// record gives a timer a handler that appends the sender's name and the loop's current virtual
// time to ticks.
struct TickLog {
    VirtualEventLoop loop;
    std::vector<std::string> ticks;
    void record(Timer& t) {
        t.setOnTick([this](Object& sender) {
            ticks.push_back(sender.name() + "@" + std::to_string(loop.nowMs()));
        });
    }
};

} // namespace

TEST(Timer, TicksPeriodicallyUntilStopped) {
    TickLog f;
    Timer t("T", f.loop, 20);
    f.record(t);
    t.start();
    f.loop.advance(65);
    t.stop();
    f.loop.advance(100);
    // An interval of 20 over 65 ms gives ticks at 20, 40 and 60; after stop the further 100 ms
    // adds none.
    EXPECT_EQ(f.ticks, (std::vector<std::string>{"T@20", "T@40", "T@60"}));
}

TEST(Timer, StartAndSetIntervalRestartTheCountdown) {
    TickLog f;
    Timer t("T", f.loop, 100);
    f.record(t);
    t.start();
    f.loop.advance(90);
    t.start(); // restart: next tick 100 ms from now
    f.loop.advance(90);
    EXPECT_TRUE(f.ticks.empty());
    t.setInterval(5); // running: restarts with the new interval
    f.loop.advance(5);
    // The restart at 90 moves the next tick to 190; at 180 setInterval(5) restarts from 180, so
    // the one tick lands at 185.
    EXPECT_EQ(f.ticks, (std::vector<std::string>{"T@185"}));
}

TEST(Timer, SettingIntervalOfStoppedTimerDoesNotStartIt) {
    TickLog f;
    Timer t("T", f.loop, 100);
    f.record(t);
    t.setInterval(10);
    f.loop.advance(50);
    EXPECT_FALSE(t.running());
    EXPECT_TRUE(f.ticks.empty());
}

TEST(Timer, TiesFireInTheOrderTheTimersWereArmed) {
    TickLog f;
    Timer a("A", f.loop, 10);
    Timer b("B", f.loop, 10);
    f.record(a);
    f.record(b);
    b.start();
    a.start();
    f.loop.advance(10);
    // Both are due at 10 ms; b was started first, so B fires before A.
    EXPECT_EQ(f.ticks, (std::vector<std::string>{"B@10", "A@10"}));
}

TEST(Timer, HandlerThatStopsItsTimerEndsTheTicks) {
    VirtualEventLoop loop;
    Timer t("T", loop, 5);
    int ticks = 0;
    t.setOnTick([&](Object&) {
        ++ticks;
        t.stop();
    });
    t.start();
    loop.advance(50);
    // Stopping inside the handler ends the ticks, so 50 ms of a 5 ms interval yields a single
    // tick.
    EXPECT_EQ(ticks, 1);
}
