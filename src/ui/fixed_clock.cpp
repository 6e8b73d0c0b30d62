/*
 * Formats dates and times in one of two fixed styles: month/day/year with a 12-hour clock for
 * United States formats, day.month.year with a 24-hour clock otherwise.
 */
#include "ui/services.h"

#include <cstdio>

namespace tarem::ui {

std::string FixedClock::shortDate(const LocalDateTime& t) const {
    char text[32];
    if (formats_ == Formats::UnitedStates) {
        std::snprintf(text, sizeof text, "%d/%d/%d", t.month, t.day, t.year);
    } else {
        // Day and month are padded to two digits: 5 March 2024 gives 05.03.2024.
        std::snprintf(text, sizeof text, "%02d.%02d.%d", t.day, t.month, t.year);
    }
    return text;
}

std::string FixedClock::longTime(const LocalDateTime& t) const {
    char text[32];
    if (formats_ == Formats::UnitedStates) {
        // Hour 0 shows as 12 AM and hour 12 as 12 PM; 15:07:09 gives 3:07:09 PM.
        const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, t.minute, t.second,
                      t.hour < 12 ? "AM" : "PM");
    } else {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", t.hour, t.minute, t.second);
    }
    return text;
}

} // namespace tarem::ui
