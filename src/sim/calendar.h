#pragma once

#include <cstdint>

namespace tarem::sim {

// A panel clock reading: year2 is the year of the 2000s modulo 100.
struct DateTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
    int day = 1;
    int month = 1;
    int year2 = 0;
};

bool isValid(const DateTime& t);
// Seconds since 2000-01-01 00:00:00, and back (the year wraps after 2099).
std::int64_t toSeconds(const DateTime& t);
DateTime fromSeconds(std::int64_t seconds);

} // namespace tarem::sim
