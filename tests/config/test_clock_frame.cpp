/*
 * Checks the frame that sets the panel clock: the given first byte, function 0x10, start register
 * 0x001A, six registers and 12 data bytes. A CRC over those 19 bytes follows, stored low byte
 * first.
 */
#include "config/clock_frame.h"
#include "link/crc16.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using namespace tarem;
using ::testing::ElementsAreArray;

TEST(ClockFrame, CarriesTheTimeAndDateInPlainBinaryWithTheYearModulo100) {
    struct Case {
        ui::LocalDateTime t;
        std::array<std::uint8_t, 12> data;
    };
    // Each field is a big-endian 16-bit plain binary value, so 12:34:56 gives 0x0C, 0x22, 0x38.
    // Milliseconds are dropped, and 2000 gives year 0.
    const Case cases[] = {
        {{2025, 12, 31, 23, 59, 59, 900}, {0, 23, 0, 59, 0, 59, 0, 31, 0, 12, 0, 25}},
        {{2000, 2, 29, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 29, 0, 2, 0, 0}},
        {{2099, 1, 1, 9, 5, 3, 999}, {0, 9, 0, 5, 0, 3, 0, 1, 0, 1, 0, 99}},
        {{2026, 6, 15, 12, 34, 56, 0}, {0, 0x0C, 0, 0x22, 0, 0x38, 0, 15, 0, 6, 0, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t.year);
        const auto f = config::ClockFrame(0xF7, c.t);
        EXPECT_THAT(std::vector<std::uint8_t>(f.begin(), f.begin() + 7),
                    ElementsAreArray({0xF7, 0x10, 0x00, 0x1A, 0x00, 0x06, 0x0C}));
        EXPECT_THAT(std::vector<std::uint8_t>(f.begin() + 7, f.begin() + 19),
                    ElementsAreArray(c.data));
        EXPECT_EQ(link::Crc16(std::span(f).first(19)), f[19] | (f[20] << 8));
    }
}
