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

TEST(QtEventLoop, RunsCallbacksInDueOrderAndSkipsCancelledOnes) {
    qt::QtEventLoop loop;
    std::vector<std::string> ran;
    const std::int64_t start = loop.nowMs();
    std::int64_t lastAt = -1;

    loop.schedule(30, [&] {
        ran.push_back("30");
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

    ASSERT_TRUE(QTest::qWaitFor([&] { return loop.pending() == 0; }, 1000));
    EXPECT_THAT(ran, ElementsAre("10a", "10b", "posted", "30"));
    EXPECT_GE(lastAt - start, 30);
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
        QTimer::singleShot(2000, &dialog, &QEventLoop::quit); // fails rather than hangs
        dialog.exec();
        ran.push_back("outer done");
    });
    loop.schedule(10, [&] { ran.push_back("10"); });

    ASSERT_TRUE(QTest::qWaitFor([&] { return loop.pending() == 0; }, 1000));
    EXPECT_THAT(ran, ElementsAre("outer", "10", "inner", "outer done"));
}

TEST(PreciseTimer, FiresOnceWhenDueAndNeverAfterAStop) {
    int fired = 0;
    qt::PreciseTimer timer([&] { ++fired; });
    timer.start(10);
    timer.start(30); // started again: once, at the later time
    EXPECT_TRUE(timer.isActive());
    QTest::qWait(20);
    EXPECT_EQ(fired, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 1000));
    EXPECT_FALSE(timer.isActive());
    QTest::qWait(30);
    EXPECT_EQ(fired, 1);

    // Due, and not yet seen by the event loop: a stop still wins.
    timer.start(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    timer.stop();
    QTest::qWait(30);
    EXPECT_EQ(fired, 1);

    timer.startAt(qt::PreciseTimer::Clock::now() - std::chrono::seconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fired == 2; }, 1000));
}

} // namespace
} // namespace tarem
