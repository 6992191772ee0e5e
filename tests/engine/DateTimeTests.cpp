// Local date and time: text, calendar arithmetic, weekdays, conversions
// through a zone with daylight saving, and the fixed clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include "engine/core/DateTime.h"

using namespace eng;

namespace eng {
// How gtest shows a date in failure messages.
void PrintTo(const LocalDateTime& t, std::ostream* os) { *os << t.ToString() << " +" << t.millisecond << " ms"; }
}  // namespace eng

namespace {

// Runs the test body in a given time zone and restores the previous one.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz) {
        const char* old = std::getenv("TZ");
        if (old) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// US Eastern rules written out, so no zone database is needed.
constexpr const char* kEastern = "EST5EDT,M3.2.0,M11.1.0";

}  // namespace

TEST(LocalDateTime, ToStringUsesTheTwelveHourClock) {
    struct Case { LocalDateTime t; const char* text; };
    const Case cases[] = {
        {{2024, 3, 5, 0, 7, 9}, "3/5/2024 12:07:09 AM"},
        {{2024, 12, 25, 12, 0, 0}, "12/25/2024 12:00:00 PM"},
        {{2024, 1, 1, 13, 5, 0}, "1/1/2024 1:05:00 PM"},
        {{2023, 11, 30, 23, 59, 59, 999}, "11/30/2023 11:59:59 PM"},
        {{999, 7, 4, 9, 30, 0}, "7/4/0999 9:30:00 AM"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.t.ToString(), c.text);
}

TEST(LocalDateTime, CalendarArithmetic) {
    struct Case { LocalDateTime from; LocalDateTime (*op)(const LocalDateTime&); LocalDateTime to; };
    const Case cases[] = {
        {{2024, 5, 1, 8, 0, 0}, [](const LocalDateTime& t) { return t.AddDays(0.5); }, {2024, 5, 1, 20, 0, 0}},
        {{2024, 5, 1, 8, 0, 0}, [](const LocalDateTime& t) { return t.AddDays(1.25); }, {2024, 5, 2, 14, 0, 0}},
        {{2024, 3, 1, 8, 0, 0}, [](const LocalDateTime& t) { return t.AddDays(-1); }, {2024, 2, 29, 8, 0, 0}},
        {{2023, 3, 1, 8, 0, 0}, [](const LocalDateTime& t) { return t.AddDays(-1); }, {2023, 2, 28, 8, 0, 0}},
        {{2024, 12, 31, 23, 59, 59}, [](const LocalDateTime& t) { return t.AddSeconds(1); }, {2025, 1, 1, 0, 0, 0}},
        {{2024, 1, 1, 0, 30, 0}, [](const LocalDateTime& t) { return t.AddHours(-25); }, {2023, 12, 30, 23, 30, 0}},
        {{2024, 1, 1, 10, 45, 0}, [](const LocalDateTime& t) { return t.AddMinutes(90); }, {2024, 1, 1, 12, 15, 0}},
        {{2024, 1, 1, 0, 0, 0}, [](const LocalDateTime& t) { return t.AddSeconds(0.0015); }, {2024, 1, 1, 0, 0, 0, 2}},
        {{2024, 1, 1, 0, 0, 0}, [](const LocalDateTime& t) { return t.AddDays(365 * 400.0 + 97); }, {2424, 1, 1, 0, 0, 0}},
        {{2024, 6, 15, 17, 42, 9, 120}, [](const LocalDateTime& t) { return t.Date(); }, {2024, 6, 15, 0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.op(c.from), c.to) << "from " << c.from.ToString();
}

TEST(LocalDateTime, DayOfWeekAndOrdering) {
    EXPECT_EQ((LocalDateTime{1970, 1, 1}.DayOfWeek()), 4);   // Thursday
    EXPECT_EQ((LocalDateTime{1969, 12, 31}.DayOfWeek()), 3);
    EXPECT_EQ((LocalDateTime{2000, 1, 1}.DayOfWeek()), 6);
    EXPECT_EQ((LocalDateTime{2024, 2, 29, 23, 59}.DayOfWeek()), 4);
    EXPECT_EQ((LocalDateTime{2024, 3, 3}.DayOfWeek()), 0);   // Sunday

    LocalDateTime a{2024, 5, 1, 8, 0, 0, 0};
    EXPECT_LT(a, a.AddSeconds(0.001));
    EXPECT_GT(a, a.AddDays(-1));
    EXPECT_EQ(a, (LocalDateTime{2024, 5, 1, 8}));
    EXPECT_LT((LocalDateTime{2023, 12, 31, 23}), (LocalDateTime{2024, 1, 1, 0}));
}

TEST(LocalDateTime, UnixSecondsFollowTheZoneAcrossDaylightSaving) {
    ZoneGuard zone(kEastern);
    LocalDateTime epochLocal{1969, 12, 31, 19, 0, 0};  // 00:00 UTC in EST
    EXPECT_EQ(epochLocal.ToUnixSeconds(), 0);
    EXPECT_EQ(LocalDateTime::FromUnixSeconds(0), epochLocal);

    // Clocks go forward at 02:00 on 2024-03-10: a calendar day holds 23 real hours.
    LocalDateTime before{2024, 3, 9, 8, 0, 0};
    LocalDateTime after = before.AddDays(1);
    EXPECT_EQ(after, (LocalDateTime{2024, 3, 10, 8, 0, 0}));
    EXPECT_EQ(after.ToUnixSeconds() - before.ToUnixSeconds(), 23 * 3600);

    // 02:30 that day never happens: it lands on the same instant as 03:30 EDT.
    LocalDateTime skipped{2024, 3, 10, 2, 30, 0};
    EXPECT_EQ(LocalDateTime::FromUnixSeconds(skipped.ToUnixSeconds()), (LocalDateTime{2024, 3, 10, 3, 30, 0}));

    // Round trips on both sides of the autumn change.
    for (LocalDateTime t : {LocalDateTime{2024, 11, 2, 12, 0, 0}, LocalDateTime{2024, 11, 4, 12, 0, 0}})
        EXPECT_EQ(LocalDateTime::FromUnixSeconds(t.ToUnixSeconds()), t);
}

TEST(WallClock, FixedNowIsServedUntilCleared) {
    LocalDateTime fixed{2025, 2, 14, 9, 15, 0};
    WallClock::SetFixedNow(fixed);
    EXPECT_EQ(WallClock::Now(), fixed);
    EXPECT_EQ(LocalDateTime::Now(), fixed);
    WallClock::SetFixedNow(std::nullopt);

    int64_t system = static_cast<int64_t>(std::time(nullptr));
    int64_t now = WallClock::Now().ToUnixSeconds();
    EXPECT_LE(std::llabs(now - system), 5);
}
