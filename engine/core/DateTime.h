// Local calendar date and time, as the game shows and schedules it.
//
// A LocalDateTime is a wall-clock value (what a clock on the wall in the
// device's time zone reads). AddDays/AddHours/... are calendar arithmetic on
// that value: adding one day to 08:00 gives 08:00 the next day even across a
// daylight-saving change. Conversion to and from absolute time (Unix seconds)
// goes through localtime_r/mktime, which apply the zone's rules.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace eng {

struct LocalDateTime {
    int year = 1, month = 1, day = 1;  // month 1-12, day 1-31
    int hour = 0, minute = 0, second = 0;
    int millisecond = 0;

    // The current local time (the fixed time when WallClock has one).
    static LocalDateTime Now();
    LocalDateTime AddDays(double days) const;  // fractions allowed; rounded to the millisecond
    LocalDateTime AddHours(double hours) const;
    LocalDateTime AddMinutes(double minutes) const;
    LocalDateTime AddSeconds(double seconds) const;
    LocalDateTime AddMilliseconds(int64_t ms) const;
    LocalDateTime Date() const;  // the same day at midnight
    int DayOfWeek() const;       // 0 = Sunday ... 6 = Saturday
    // "M/d/yyyy h:mm:ss AM": 12-hour clock, no leading zero on month, day and hour.
    std::string ToString() const;
    // Seconds since the Unix epoch of this local time (milliseconds dropped).
    // A time skipped by a daylight-saving change is moved forward by the zone's rules.
    int64_t ToUnixSeconds() const;
    static LocalDateTime FromUnixSeconds(int64_t seconds);

    auto operator<=>(const LocalDateTime&) const = default;
};

// Where the game reads "now". Tests and headless runs fix it so that dates in
// the output do not depend on when they ran.
struct WallClock {
    static LocalDateTime Now();
    static void SetFixedNow(std::optional<LocalDateTime> now);
};

}  // namespace eng
