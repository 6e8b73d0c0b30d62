// Where the two readings start and how far they go in the ring, and the proposed file name.

#include "archive/archive_ring.h"

#include <gtest/gtest.h>

namespace tarem::archive {
namespace {

TEST(LastTwentyPlan, NewestTwentyOrFewerAndTheWrappedRing) {
    const struct {
        std::int32_t newest, oldest;
        ReadPlan plan;
    } cases[] = {
        {8200, 8100, {8181, 20}}, // more than 20: the newest 20
        {8500, 8495, {8495, 6}},  // fewer: all of them
        {8211, 8192, {8192, 20}}, // exactly 20
        {8192, 8192, {8192, 1}},  // one record (or an empty ring: the rules read one)
        {8195, 9000, {9676, 20}}, // wrapped: 8176 is below the ring, so 1500 on
        {8300, 8500, {8281, 20}}, // wrapped, the 20 lie within the ring
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastTwentyPlan(c.newest, c.oldest), c.plan) << c.newest << "/" << c.oldest;
    }
}

TEST(DownloadPlan, OldestFirstAndAFullRingWhenWrapped) {
    EXPECT_EQ(DownloadPlan(8210, 8192), (ReadPlan{8192, 19}));
    EXPECT_EQ(DownloadPlan(9691, 8192), (ReadPlan{8192, 1500}));
    EXPECT_EQ(DownloadPlan(9000, 9100), (ReadPlan{9100, 1500}));
}

TEST(AdvanceRecord, GoesRoundTheRingWithoutReadingARecordTwice) {
    const struct {
        std::int32_t next, n, expected;
    } cases[] = {
        {8192, 20, 8212}, {9671, 20, 9691},
        {9691, 1, 8192},  {9680, 12, 8192}, // the panel stopped the read at the end of the ring
        {9680, 20, 8200},                   // the panel carried the read on round the ring
        {9680, 0, 9680},  {20000, 20, 8192},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AdvanceRecord(c.next, c.n), c.expected) << c.next << "+" << c.n;
    }
}

TEST(FirstShownNumber, CountLessTwentyOrZero) {
    EXPECT_EQ(FirstShownNumber(15), 0);
    EXPECT_EQ(FirstShownNumber(20), 0);
    EXPECT_EQ(FirstShownNumber(21), 1);
    EXPECT_EQ(FirstShownNumber(100), 80);
}

TEST(ProposedFileName, DateIsMadeSafeForAFileName) {
    EXPECT_EQ(ProposedFileName("03.12.2024"), "АРХИВ-(ТАРЕМ-16И)_03.12.2024.txt");
    EXPECT_EQ(ProposedFileName("12/3/24"), "АРХИВ-(ТАРЕМ-16И)_12-3-24.txt");
    EXPECT_EQ(ProposedFileName("2024\\12:3*?\"<>|"), "АРХИВ-(ТАРЕМ-16И)_2024-12-3------.txt");
}

} // namespace
} // namespace tarem::archive
