/*
 * Checks that the clock button sends one 21-byte request at once and holds ControlUpdateGuard at 1
 * while it is awaited. Afterwards registers 26–31 hold hour, minute, second, day, month and the
 * year modulo 100.
 */
#include "config_fixture.h"

#include <gtest/gtest.h>

using namespace tarem;

TEST(ClockSetting, SetsThePanelClockFromOneReadingOfThePcClock) {
    test::ConfigFixture f;
    f.clock.set({2025, 12, 31, 23, 59, 59, 900});
    f.parameters.TimeSet_Butt.click();
    ASSERT_EQ(f.requestCount(), 1U);
    EXPECT_EQ(f.line.requests()[0].bytes.size(), 21U);
    EXPECT_EQ(f.link.state.ControlUpdateGuard, 1);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.log().back(), "   : ОК.");
    const std::uint16_t expected[] = {23, 59, 59, 31, 12, 25};
    for (std::uint16_t i = 0; i < 6; ++i) {
        EXPECT_EQ(f.panel.reg(static_cast<std::uint16_t>(26 + i)), expected[i]) << 26 + i;
    }
}
