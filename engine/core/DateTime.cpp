/*
 * Does calendar arithmetic by turning a date and time into one millisecond count without a time
 * zone, adding to it and splitting it back into fields. That round trip also brings out-of-range
 * fields into range. The system's zone rules enter only when reading the system clock or
 * converting to and from Unix seconds. The current time is the fixed value when one is set,
 * otherwise the system clock.
 */
#include "engine/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace eng {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// Rounds down where plain division rounds toward zero: -1 / 1000 is 0, but this gives -1. Times
// before 1970 therefore still leave a remainder of zero or more.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // day 306, and the result is 0.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // The fraction gives the days before a month counted from March: 0 for March, 31 for April, 61
    // for May.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The corrections take out leap days before dividing by 365. Day 1460, the first leap day of
    // an era, gives 1459 / 365 = 3; uncorrected it would fall in year 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year, undoing the shift in DaysFromCivil.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The wall-clock value as milliseconds on a zone-free calendar. Fields out of
// their range (month 13, minute 75) carry into the next unit.
int64_t ToWallMs(const LocalDateTime& t) {
    // Month 13 gives month0 12, which becomes January of the next year; month 0 gives -1, which
    // becomes December of the year before.
    int64_t month0 = static_cast<int64_t>(t.month) - 1;
    int64_t year = t.year + FloorDiv(month0, 12);
    month0 -= FloorDiv(month0, 12) * 12;
    // Days are counted from the first of the month, so 31 April becomes 1 May.
    int64_t days = DaysFromCivil(year, month0 + 1, 1) + (static_cast<int64_t>(t.day) - 1);
    return days * kMsPerDay + static_cast<int64_t>(t.hour) * 3600000 + static_cast<int64_t>(t.minute) * 60000 +
           static_cast<int64_t>(t.second) * 1000 + t.millisecond;
}

LocalDateTime FromWallMs(int64_t ms) {
    LocalDateTime t;
    int64_t days = FloorDiv(ms, kMsPerDay);
    int64_t rest = ms - days * kMsPerDay;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600000);
    t.minute = static_cast<int>(rest / 60000 % 60);
    t.second = static_cast<int>(rest / 1000 % 60);
    t.millisecond = static_cast<int>(rest % 1000);
    return t;
}

// Rounds half away from zero to whole milliseconds.
int64_t RoundMs(double ms) { return static_cast<int64_t>(ms >= 0 ? ms + 0.5 : ms - 0.5); }

LocalDateTime FromTm(const std::tm& tm, int millisecond) {
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millisecond};
}

struct ClockState {
    std::mutex mutex;
    std::optional<LocalDateTime> fixed;
};

ClockState& State() {
    static ClockState s;
    return s;
}

LocalDateTime SystemNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Rounding down keeps the millisecond part within 0 to 999 before 1970 too.
    std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm tm{};
    localtime_r(&secs, &tm);
    return FromTm(tm, static_cast<int>(ms - static_cast<int64_t>(secs) * 1000));
}

}  // namespace

LocalDateTime LocalDateTime::Now() { return WallClock::Now(); }

// The other Add methods end here with their amount in milliseconds, so AddDays(0.5) adds 43200000,
// or 12 hours.
LocalDateTime LocalDateTime::AddMilliseconds(int64_t ms) const { return FromWallMs(ToWallMs(*this) + ms); }
LocalDateTime LocalDateTime::AddDays(double days) const { return AddMilliseconds(RoundMs(days * 86400000.0)); }
LocalDateTime LocalDateTime::AddHours(double hours) const { return AddMilliseconds(RoundMs(hours * 3600000.0)); }
LocalDateTime LocalDateTime::AddMinutes(double minutes) const { return AddMilliseconds(RoundMs(minutes * 60000.0)); }
LocalDateTime LocalDateTime::AddSeconds(double seconds) const { return AddMilliseconds(RoundMs(seconds * 1000.0)); }

LocalDateTime LocalDateTime::Date() const {
    // Carries first, so hour 25 moves to the next day before the time is cleared.
    LocalDateTime t = FromWallMs(ToWallMs(*this));
    t.hour = t.minute = t.second = t.millisecond = 0;
    return t;
}

int LocalDateTime::DayOfWeek() const {
    // 1970-01-01 was a Thursday (4).
    int64_t days = FloorDiv(ToWallMs(*this), kMsPerDay);
    // The remainder is negative before 1970, so 7 is added: day -5 gives -1, then 6, a Saturday.
    return static_cast<int>(((days + 4) % 7 + 7) % 7);
}

std::string LocalDateTime::ToString() const {
    LocalDateTime t = FromWallMs(ToWallMs(*this));
    // Hours 0 and 12 both show as 12.
    int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d/%d/%04d %d:%02d:%02d %s", t.month, t.day, t.year, h12, t.minute, t.second,
                  t.hour < 12 ? "AM" : "PM");
    return buf;
}

int64_t LocalDateTime::ToUnixSeconds() const {
    LocalDateTime t = FromWallMs(ToWallMs(*this));
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = -1;  // let the zone's rules decide whether daylight saving applies
    return static_cast<int64_t>(std::mktime(&tm));
}

LocalDateTime LocalDateTime::FromUnixSeconds(int64_t seconds) {
    std::time_t secs = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&secs, &tm);
    return FromTm(tm, 0);
}

LocalDateTime WallClock::Now() {
    {
        ClockState& s = State();
        std::lock_guard lock(s.mutex);
        if (s.fixed) return *s.fixed;
    }
    return SystemNow();
}

void WallClock::SetFixedNow(std::optional<LocalDateTime> now) {
    ClockState& s = State();
    std::lock_guard lock(s.mutex);
    // An empty value returns Now to the system clock.
    s.fixed = now;
}

}  // namespace eng
