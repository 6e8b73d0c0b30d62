#include "platform/qt_event_loop.h"

#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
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

} // namespace
} // namespace tarem
