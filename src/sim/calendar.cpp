/*
 * Converts panel clock readings to and from a count of seconds within a single 2000..2099 century.
 * It uses only the every-fourth-year leap rule, which holds across that range. Both directions
 * step through years and then months from 2000, one at a time.
 */
#include "sim/calendar.h"

#include <array>

namespace tarem::sim {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;
constexpr std::int64_t DaysPerCentury = 36525; // 2000..2099, 2000 being a leap year

bool leap(int year2) {
    return year2 % 4 == 0;
}

int daysInMonth(int month, int year2) {
    static constexpr std::array<int, 12> Days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year2) ? 29 : Days[static_cast<std::size_t>(month - 1)];
}

} // namespace

bool isValid(const DateTime& t) {
    // The month is checked before the day, so daysInMonth is reached only with a month in 1..12.
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
           t.second < 60 && t.year2 >= 0 && t.year2 < 100 && t.month >= 1 && t.month <= 12 &&
           t.day >= 1 && t.day <= daysInMonth(t.month, t.year2);
}

std::int64_t toSeconds(const DateTime& t) {
    std::int64_t days = 0;
    for (int y = 0; y < t.year2; ++y) {
        days += leap(y) ? 366 : 365;
    }
    for (int m = 1; m < t.month; ++m) {
        days += daysInMonth(m, t.year2);
    }
    days += t.day - 1;
    // Example: 2001-03-01 00:00:10 gives 366 days for 2000, 31+28 for January and February, and 0
    // for the day. That is 425 days, or 36720010 seconds.
    return days * SecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
}

DateTime fromSeconds(std::int64_t seconds) {
    const std::int64_t century = DaysPerCentury * SecondsPerDay;
    // Any count, negative ones included, is folded into one century, so the year wraps. Example:
    // one second before 2000 reads as 2099-12-31 23:59:59.
    seconds %= century;
    if (seconds < 0) {
        seconds += century;
    }
    auto days = static_cast<int>(seconds / SecondsPerDay);
    const auto inDay = static_cast<int>(seconds % SecondsPerDay);
    DateTime t;
    t.hour = inDay / 3600;
    t.minute = inDay / 60 % 60;
    t.second = inDay % 60;
    t.year2 = 0;
    while (days >= (leap(t.year2) ? 366 : 365)) {
        days -= leap(t.year2) ? 366 : 365;
        ++t.year2;
    }
    t.month = 1;
    while (days >= daysInMonth(t.month, t.year2)) {
        days -= daysInMonth(t.month, t.year2);
        ++t.month;
    }
    t.day = days + 1;
    return t;
}

} // namespace tarem::sim
