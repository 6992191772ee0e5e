// The reminder calendar: rows by the hour of the start, fire times on the
// local wall clock (also across a clock change), titles and intents, an
// empty text list, and a second start replacing the first calendar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/flow/MyNotification.h"
#include "game/flow/NotificationControl.h"
#include "support/WorldFixture.h"
#include "tests/game/ads/ServiceRecorders.h"

using namespace eng;

namespace {

// Starts the reminder component at a fixed wall-clock time and inspects what reaches a recording
// notification service. StartAt fixes the clock, fills the texts while the object sleeps, wakes it
// and ticks past its delay; the tests then look up reminders by their intent id. The recorder
// belongs to the fixture while worlds are local to a test, so pending reminders survive from one
// world to the next and only the component's own cancelling removes them.
constexpr double kFrame = testkit::kFrameSeconds;

// The zone is a process-wide environment setting, so it's restored on every way out of the scope,
// including a failed assertion.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        // The old value is copied, because setenv may invalidate the pointer getenv returned. An
        // empty optional means TZ was unset, and the destructor then removes it instead of setting
        // an empty zone.
        if (const char* o = std::getenv("TZ")) old_ = o;
        setenv("TZ", tz, 1);
        // Makes the C library read the changed variable; without it local times could still use
        // the previous zone.
        tzset();
    }
    ~ScopedTz() {
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> old_;
};

// Milliseconds are included because the noon reminders carry a small single-precision offset that
// the tests pin down exactly.
std::string Stamp(const LocalDateTime& t) {
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute, t.second,
                  t.millisecond);
    return b;
}

struct NotificationTest : ::testing::Test {
    // The fixed time is global and would otherwise stay in force for later tests.
    void TearDown() override { WallClock::SetFixedNow(std::nullopt); }

    // Starts a NotificationControl at `now` and lets its 2 s delay pass.
    void StartAt(World& w, const LocalDateTime& now, std::vector<std::string> noon = {"noon"}) {
        WallClock::SetFixedNow(now);
        GameObject* go = w.CreateGameObject("Notifications");
        go->SetActive(false);
        auto* n = go->AddComponent<pp::NotificationControl>();
        n->txt8h = {"morning"};
        n->txt12h = std::move(noon);
        n->txt20h = {"evening"};
        go->SetActive(true);
        // The ticks must add up to more than the 2 s delay; at 60 frames a second, 126 of them
        // make 2.1 s.
        for (int i = 0; i < 126; ++i) w.Tick(kFrame);
    }
    // Returns null for an unknown id. The pointer refers into the pending list, so don't keep it
    // across another start.
    const pptest::RecordingNotifications::Sent* Find(const std::string& id) const {
        for (const auto& s : services.notifications->pending)
            if (s.n.intentData == id) return &s;
        return nullptr;
    }
    pptest::RecordedServices services;
};

TEST_F(NotificationTest, CalendarByTheHourOfTheStart) {
    struct Case {
        int hour, minute;
        size_t count;
        const char* firstId;
        const char* firstFire;
    };
    // Today's rows drop out one by one as the start gets later: 29 with noon still to come, 28
    // from 10:00 and 27 from 15:00. The first fire time is 8:00 plus 0.167 days, and 0.167 * 86400
    // = 14428.8 s, or 4 h 0 min 28.8 s.
    const std::vector<Case> cases = {
        {7, 30, 29, "d0", "2024-03-03 12:00:28.800"},  // 0.167 days as a single-precision value
        {8, 59, 29, "d0", "2024-03-03 12:00:28.800"},  // the hour counts, not the minute
        {10, 0, 28, "d0-2", "2024-03-03 20:00:00.000"},
        {14, 59, 28, "d0-2", "2024-03-03 20:00:00.000"},
        {15, 0, 27, "d1", "2024-03-04 08:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        World w;
        // The recorder is shared by all cases, so its journal has to be emptied for the comparison
        // at the end of the loop.
        services.journal.clear();
        StartAt(w, {2024, 3, 3, c.hour, c.minute, 0});
        const auto& p = services.notifications->pending;
        ASSERT_EQ(p.size(), c.count);
        EXPECT_EQ(p[0].n.intentData, c.firstId);
        EXPECT_EQ(Stamp(p[0].n.fireTime), c.firstFire);
        EXPECT_EQ(p.back().n.intentData, "d60-2");
        // Sixty calendar days after 3 March: 28 to the end of March, 30 for April and 2 in May.
        EXPECT_EQ(Stamp(p.back().n.fireTime), "2024-05-02 20:00:00.000");
        for (const auto& s : p) {
            EXPECT_EQ(s.channel, pp::MyNotification::channelId);
            EXPECT_EQ(s.n.title, Application::productName());
            EXPECT_EQ(s.n.smallIcon, "smallicon");
            EXPECT_EQ(s.n.largeIcon, "largeicon");
        }
        // The channel is registered first, then everything pending is cancelled. That is why the
        // counts above aren't inflated by the previous case.
        EXPECT_EQ(services.journal, (pptest::Journal{"channel default_channel", "cancel all"}));
    }
    World w;
    StartAt(w, {2024, 3, 3, 7, 30, 0});
    const auto* d7noon = Find("d7-1");
    ASSERT_TRUE(d7noon);
    // 7.167 days as a single-precision value: the noon minutes drift a little further out.
    EXPECT_EQ(Stamp(d7noon->n.fireTime), "2024-03-10 12:00:28.784");
    EXPECT_EQ(Stamp(Find("d1-1")->n.fireTime), "2024-03-04 12:00:28.805");
    EXPECT_EQ(d7noon->n.text, "noon");
    ASSERT_TRUE(Find("d5"));
    EXPECT_EQ(Find("d5")->n.text, "morning");
    // The calendar doesn't cover every day, so an absent day is expected here.
    EXPECT_FALSE(Find("d4"));
}

TEST_F(NotificationTest, LocalTimesHoldAcrossTheClockChange) {
    ScopedTz berlin("Europe/Berlin");  // summer time from 31 Mar 2024 and winter time from 27 Oct
    World w;
    // At 16:00 today's rows are already past. Seven days later lies beyond the change to summer
    // time, where adding 7 * 24 hours would give 9:00 instead of 8:00.
    StartAt(w, {2024, 3, 25, 16, 0, 0});
    ASSERT_TRUE(Find("d7"));
    EXPECT_EQ(Stamp(Find("d7")->n.fireTime), "2024-04-01 08:00:00.000");
    EXPECT_EQ(Stamp(Find("d7-2")->n.fireTime), "2024-04-01 20:00:00.000");
    World w2;
    StartAt(w2, {2024, 10, 20, 16, 0, 0});
    // Lands on the day of the change itself, with the same seconds as an ordinary week; a fixed
    // number of elapsed seconds would end up an hour early.
    EXPECT_EQ(Stamp(Find("d7-1")->n.fireTime), "2024-10-27 12:00:28.784");
}

TEST_F(NotificationTest, EmptyListSkipsItsRowsAndASecondStartReplaces) {
    World w;
    LogCapture log;
    StartAt(w, {2024, 3, 3, 7, 30, 0}, {});
    // The id 'd0' is the noon row of the start day, so the very first reminder is skipped as well.
    EXPECT_TRUE(log.ContainsError("Notification text list 'txt12h' is empty; reminder 'd0' skipped"));
    EXPECT_TRUE(log.ContainsError("reminder 'd60-1' skipped"));
    // Nine of the 29 rows use the noon list; the morning and evening rows are still scheduled.
    EXPECT_EQ(services.notifications->pending.size(), 29u - 9u);
    EXPECT_FALSE(Find("d1-1"));

    World w2;
    // The first world is still alive, so the replacement happens through the shared service.
    // Without cancelling, 20 + 27 = 47 reminders would be pending.
    StartAt(w2, {2024, 3, 5, 15, 0, 0});
    EXPECT_EQ(services.notifications->pending.size(), 27u) << "the first calendar was cancelled";
    EXPECT_EQ(Stamp(Find("d1")->n.fireTime), "2024-03-06 08:00:00.000");
}

}  // namespace
