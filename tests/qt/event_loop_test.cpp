#include "platform/precise_timer.h"
#include "platform/qt_event_loop.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace tarem {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Limits on awaited events: far beyond what they take, so that a loaded machine still holds
// them; a sound run ends as soon as the event has come.
constexpr int LimitMs = 10'000;

// An event that must not come cannot be awaited: the loop is served this long, which is
// many times what delivering an event already due takes. On a loaded machine this can only
// let a fault pass, never fail a sound timer.
constexpr int AbsenceMs = 100;

TEST(QtEventLoop, RunsCallbacksInDueOrderAndSkipsCancelledOnes) {
    qt::QtEventLoop loop;
    std::vector<std::string> ran;
    const std::int64_t start = loop.nowMs();
    std::int64_t lastAt = -1;

    // Far enough after the others that a loop delayed by a loaded machine still comes to
    // them, and to the work they post, before this one is due.
    loop.schedule(500, [&] {
        ran.push_back("500");
        lastAt = loop.nowMs();
    });
    const auto cancelled = loop.schedule(10, [&] { ran.push_back("cancelled"); });
    loop.schedule(10, [&] {
        ran.push_back("10a");
        loop.post([&] { ran.push_back("posted"); });
    });
    loop.schedule(10, [&] { ran.push_back("10b"); });
    loop.cancel(cancelled);
    loop.cancel(cancelled); // a second cancel does nothing

    ASSERT_TRUE(QTest::qWaitFor([&] { return loop.pending() == 0; }, LimitMs));
    EXPECT_THAT(ran, ElementsAre("10a", "10b", "posted", "500"));
    EXPECT_GE(lastAt - start, 500);
}

// A callback that waits in an event loop of its own (a dialog) still sees the callbacks
// due meanwhile run on time.
TEST(QtEventLoop, CallbacksDueDuringANestedLoopRunInIt) {
    qt::QtEventLoop loop;
    std::vector<std::string> ran;
    loop.schedule(5, [&] {
        ran.push_back("outer");
        QEventLoop dialog;
        loop.schedule(20, [&] {
            ran.push_back("inner");
            dialog.quit();
        });
        QTimer::singleShot(LimitMs, &dialog, &QEventLoop::quit); // fails rather than hangs
        dialog.exec();
        ran.push_back("outer done");
    });
    loop.schedule(10, [&] { ran.push_back("10"); });

    ASSERT_TRUE(QTest::qWaitFor([&] { return loop.pending() == 0; }, 2 * LimitMs));
    EXPECT_THAT(ran, ElementsAre("outer", "10", "inner", "outer done"));
}

TEST(PreciseTimer, FiresOnceWhenDueAndNeverAfterAStop) {
    using Clock = qt::PreciseTimer::Clock;
    int fired = 0;
    Clock::time_point firedAt;
    qt::PreciseTimer timer([&] {
        ++fired;
        firedAt = Clock::now();
    });
    timer.start(10);
    const Clock::time_point restarted = Clock::now();
    timer.start(30); // started again: once, at the later time
    EXPECT_TRUE(timer.isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, LimitMs));
    // Never before its time, however late the loop comes to it; the first start would
    // have fired 20 ms sooner.
    EXPECT_GE(firedAt - restarted, 30ms);
    EXPECT_FALSE(timer.isActive());
    QTest::qWait(AbsenceMs);
    EXPECT_EQ(fired, 1) << "a one-shot timer";

    // Due, and not yet seen by the event loop, which this thread keeps from running until
    // the time has passed: a stop still wins.
    const Clock::time_point due = Clock::now() + 5ms;
    timer.startAt(due);
    std::this_thread::sleep_until(due + 5ms);
    timer.stop();
    QTest::qWait(AbsenceMs);
    EXPECT_EQ(fired, 1);

    timer.startAt(Clock::now() - std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, LimitMs));
}

} // namespace
} // namespace tarem
