/*
 * Address arithmetic on the panel's 1500-record ring (8192 to 9691) for the two readings, plus the
 * proposed download file name.
 */
#include "archive/archive_ring.h"

#include <algorithm>

namespace tarem::archive {

ReadPlan LastTwentyPlan(std::int32_t newest, std::int32_t oldest) {
    // Unwrapped ring: newest 8300 and oldest 8192 hold 109 records, so the plan reads 20 from
    // 8281. Newest 8200 gives 9 records from 8192.
    if (newest >= oldest) {
        const std::int32_t count = newest - oldest + 1;
        if (count > ShownRecords) {
            return {newest - (ShownRecords - 1), ShownRecords};
        }
        return {oldest, count};
    }
    // Wrapped ring: newest 8200 gives 8181, which lies below the ring, so 9681. The 20 records run
    // from 9681 to 9691, then from 8192 to 8200.
    std::int32_t next = newest - (ShownRecords - 1);
    if (next < RingFirst) {
        next += RingSize;
    }
    return {next, ShownRecords};
}

ReadPlan DownloadPlan(std::int32_t newest, std::int32_t oldest) {
    // A wrapped ring is full, so all 1500 records are read; newest equal to oldest is one record.
    return {oldest, newest >= oldest ? newest - oldest + 1 : RingSize};
}

std::int32_t AdvanceRecord(std::int32_t next, std::int32_t n) {
    next += n;
    if (next > RingLast) {
        // Back round the ring; an address that never was in it starts over at its start.
        next -= RingSize;
        if (next < RingFirst || next > RingLast) {
            next = RingFirst;
        }
    }
    return next;
}

std::uint16_t FirstShownNumber(std::uint16_t count) {
    // A count of 21 gives 1, 150 gives 130, and 20 or fewer gives 0.
    return count >= ShownRecords + 1 ? static_cast<std::uint16_t>(count - ShownRecords) : 0;
}

std::string ProposedFileName(std::string_view shortDate) {
    constexpr std::string_view Forbidden = "/\\:*?\"<>|";
    std::string date(shortDate);
    std::replace_if(
        date.begin(), date.end(),
        [&](char c) {
            return Forbidden.find(c) != std::string_view::npos ||
                   static_cast<unsigned char>(c) < 0x20;
        },
        '-');
    return "АРХИВ-(ТАРЕМ-16И)_" + date + ".txt";
}

} // namespace tarem::archive
