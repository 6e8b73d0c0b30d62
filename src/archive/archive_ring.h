#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarem::archive {

// The panel's archive ring: one register address per record.
inline constexpr std::int32_t RingFirst = 8192;
inline constexpr std::int32_t RingLast = 9691;
inline constexpr std::int32_t RingSize = RingLast - RingFirst + 1;
// The last-20 reading shows at most this many records.
inline constexpr std::int32_t ShownRecords = 20;

// Where a reading starts and how many records it reads.
struct ReadPlan {
    std::int32_t next = RingFirst;
    std::int32_t left = 0;
    friend bool operator==(const ReadPlan&, const ReadPlan&) = default;
};

// The newest records, at most 20, ending at `newest`; a ring whose newest pointer lies
// below its oldest has wrapped and is full.
ReadPlan LastTwentyPlan(std::int32_t newest, std::int32_t oldest);
// The whole archive, oldest record first.
ReadPlan DownloadPlan(std::int32_t newest, std::int32_t oldest);
// The address n records after `next`, going round past the end of the ring. Records read
// across the end continue at the ring's start, so none is read twice whether the panel
// stops a read at the end or carries it on round the ring.
std::int32_t AdvanceRecord(std::int32_t next, std::int32_t n);
// The number shown beside the first of the last 20 records: count − 20, or 0.
std::uint16_t FirstShownNumber(std::uint16_t count);

// The file name the save dialog proposes for a download on the given date. Characters that
// no file name may hold on some system (path separators first of all, which many short
// date formats use) become '-'.
std::string ProposedFileName(std::string_view shortDate);

} // namespace tarem::archive
