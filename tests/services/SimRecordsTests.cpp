// What the analytics, attribution and notification stand-ins record: the
// line formats, warnings that never drop a record, the masked app token,
// calls before start, and the notification store across runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/World.h"
#include "services/Services.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimAdjust.h"
#include "services/sim/SimLog.h"
#include "services/sim/SimNotifications.h"
#include "tests/services/SimTestSupport.h"

using namespace svc;
using namespace svc::sim;
using simtest::MakeScenario;

namespace {

TEST(SimAnalyticsTest, EventsKeepTheirTypedParametersInOrderAndFaultsOnlyWarn) {
    simtest::ScratchDir dir("analytics");
    {
        eng::World world;
        SimHub hub(MakeScenario("{}"), dir.str());
        hub.Attach(world);
        Services::analytics().LogEvent("Level_Status", {{"ad_platform", std::string("Android")},
                                                        {"Level", int64_t{4}},
                                                        {"Status", std::string("Win")}});
        // Twenty-six entries share the key "p" and entry 3 holds NaN. The repeated key brings no
        // warning of its own, and the event name counts once although it both starts with a digit
        // and contains a hyphen.
        std::vector<Parameter> many(26, Parameter{"p", 1.0});
        many[3].value = std::numeric_limits<double>::quiet_NaN();
        Services::analytics().LogEvent("1bad-name", many);
        Services::analytics().LogEvent("plain");

        const auto rec = hub.log().Records(SimLog::File::Analytics);
        ASSERT_EQ(rec.size(), 3u);
        EXPECT_EQ(rec[0]["warnings"], nlohmann::json::array());
        EXPECT_EQ(rec[1]["warnings"].size(), 3u);  // name, count, non-finite value
        EXPECT_EQ(rec[1]["params"].size(), 26u);
        EXPECT_TRUE(rec[2]["params"].empty());
    }
    const std::string text = dir.Read("analytics.jsonl");
    // Pins the written form: the C++ type of a value picks its key, s for a string and i for
    // int64_t, and the parameters stand in call order. Searching for a substring leaves the other
    // fields of the line free to change.
    EXPECT_NE(text.find(R"("name":"Level_Status","op":"LogEvent","params":[{"k":"ad_platform","s":"Android"},{"k":"Level","i":4},{"k":"Status","s":"Win"}])"),
              std::string::npos)
        << text;
    // JSON has no NaN, so the parameter keeps its d key and carries null.
    EXPECT_NE(text.find(R"({"k":"p","d":null})"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// Records follow call order: index 0 is the revenue sent before the start, 1 and 2 are the two
// starts, 3 is the well-formed event and 4 the faulty one.
TEST(SimAdjustTest, TheTokenIsMaskedAndCallsBeforeStartAreMarkedDropped) {
    simtest::ScratchDir dir("adjust");
    {
        eng::World world;
        SimHub hub(MakeScenario("{}"), dir.str());
        hub.Attach(world);
        auto& adjust = Services::adjust();
        AdjustAdRevenue early;
        early.source = "applovin_max_sdk";
        early.SetRevenue(0.0123, "USD");
        adjust.TrackAdRevenue(early);
        adjust.Start({"simtok", "sandbox"});
        adjust.Start({"simtok", "sandbox"});
        AdjustEvent ev;
        ev.token = "qv2hnt";
        ev.SetRevenue(0.0025, "USD");
        adjust.TrackEvent(ev);
        AdjustEvent bad;
        bad.token = "QV";
        bad.SetRevenue(-1, "usd");
        adjust.TrackEvent(bad);

        const auto rec = hub.log().Records(SimLog::File::Attribution);
        ASSERT_EQ(rec.size(), 5u);
        EXPECT_EQ(rec[0]["op"], "TrackAdRevenue");
        EXPECT_EQ(rec[0]["dropped"], true);
        EXPECT_EQ(rec[0]["started"], false);
        EXPECT_DOUBLE_EQ(rec[0]["revenue"].get<double>(), 0.0123);
        EXPECT_EQ(rec[1]["appToken"], "****ok");
        // Tested with contains() because indexing a const json object with an absent key is
        // undefined.
        EXPECT_FALSE(rec[1].contains("already_started"));
        EXPECT_EQ(rec[2]["already_started"], true);
        EXPECT_EQ(rec[3]["token"], "qv2hnt");
        EXPECT_EQ(rec[3]["started"], true);
        EXPECT_FALSE(rec[3].contains("dropped"));
        EXPECT_TRUE(rec[3]["warnings"].empty());
        EXPECT_EQ(rec[4]["warnings"].size(), 3u);  // revenue, currency, token
    }
    // Searches the whole file, so the clear token may not slip through in any field of either
    // start.
    EXPECT_EQ(dir.Read("attribution.jsonl").find("simtok"), std::string::npos);
    // The last two characters stay readable from a length of three on. A token of two would be
    // shown whole that way, so it is hidden completely.
    for (auto [token, masked] : std::vector<std::pair<std::string, std::string>>{{"", "****"}, {"ab", "****"}, {"abc", "****bc"}})
        EXPECT_EQ(SimAdjust::Mask(token), masked);
}

TEST(SimNotificationsTest, TheCalendarIsStoredAndASecondRunStartsFromIt) {
    simtest::ZoneGuard zone("Europe/Berlin");
    simtest::ScratchDir dir("notifications");
    const auto at = [](int y, int mo, int d, int h) {
        eng::LocalDateTime t;
        t.year = y, t.month = mo, t.day = d, t.hour = h;
        return t;
    };
    // The clock stands at 07:30 on 20 March, which makes the send for 19 March a past one and the
    // others future ones.
    const std::string scenario = R"({"clock": {"start_local": "2024-03-20T07:30:00", "tz": "Europe/Berlin"}})";
    {
        eng::World world;
        SimHub hub(MakeScenario(scenario), dir.str());
        hub.Attach(world);
        auto& n = Services::notifications();
        // The refused send uses up no id, so the next one gets 1, and it is not among the two
        // stored entries.
        EXPECT_EQ(n.SendNotification({"Pocket Puzzles", "early", "", "", at(2024, 3, 20, 8), "d0"}, "default_channel"), -1);
        n.RegisterNotificationChannel({"default_channel", "Default Channel", "Generic notifications", Importance::Default});
        EXPECT_EQ(n.SendNotification({"Pocket Puzzles", "a", "smallicon", "largeicon", at(2024, 3, 20, 20), "d0-1"},
                                     "default_channel"),
                  1);
        // A fire time before the clock's now is accepted: the notification gets id 2 and stays
        // pending.
        EXPECT_EQ(n.SendNotification({"Pocket Puzzles", "b", "smallicon", "largeicon", at(2024, 3, 19, 20), "old"},
                                     "default_channel"),
                  2);
        const auto sends = hub.log().Records(SimLog::File::Ads, "notifications", "SendNotification");
        ASSERT_EQ(sends.size(), 3u);
        EXPECT_EQ(sends[0]["error"], "unknown_channel");
        EXPECT_EQ(sends[2]["warning"], "past");
    }
    auto stored = nlohmann::json::parse(dir.Read("notifications.json"));
    ASSERT_EQ(stored["pending"].size(), 2u);
    // Compares the whole object, so a field added to or lost from the stored form fails here.
    EXPECT_EQ(stored["pending"][0],
              (nlohmann::json{{"id", 1}, {"channel", "default_channel"}, {"title", "Pocket Puzzles"}, {"text", "a"},
                              {"smallIcon", "smallicon"}, {"largeIcon", "largeicon"},
                              {"fireTimeLocal", "2024-03-20T20:00:00.000+01:00"}, {"intentData", "d0-1"}}));
    {
        eng::World world;
        SimHub hub(MakeScenario(scenario), dir.str());
        hub.Attach(world);
        EXPECT_EQ(hub.notifications().pending().size(), 2u);
        auto& n = Services::notifications();
        n.CancelAllNotifications();
        // Cancelling empties the pending list but resets neither the id counter, which goes on
        // from 2 to 3, nor the channels, which is why this run can send without registering one.
        EXPECT_EQ(n.SendNotification({"Pocket Puzzles", "c", "", "", at(2024, 3, 21, 8), "d1"}, "default_channel"), 3);
    }
    stored = nlohmann::json::parse(dir.Read("notifications.json"));
    ASSERT_EQ(stored["pending"].size(), 1u);
    EXPECT_EQ(stored["pending"][0]["intentData"], "d1");
    EXPECT_EQ(stored["channels"][0]["id"], "default_channel");
}

TEST(SimNotificationsTest, FireTimesCarryTheZoneOffsetOfThatDay) {
    simtest::ZoneGuard zone("Europe/Berlin");
    struct Row {
        int day, hour, minute;
        const char* iso;
    };
    // Berlin's clocks go from 02:00 to 03:00 on 31 March 2024. So 20:00 is +01:00 on the 30th and
    // +02:00 a day later, 01:59 still has the winter offset, and 02:30, which does not exist,
    // becomes 03:30.
    for (const Row& r : {Row{30, 20, 0, "2024-03-30T20:00:00.000+01:00"}, Row{31, 20, 0, "2024-03-31T20:00:00.000+02:00"},
                         Row{31, 2, 30, "2024-03-31T03:30:00.000+02:00"},  // skipped by the change: moved forward
                         Row{31, 1, 59, "2024-03-31T01:59:00.000+01:00"}}) {
        eng::LocalDateTime t;
        t.year = 2024, t.month = 3, t.day = r.day, t.hour = r.hour, t.minute = r.minute;
        EXPECT_EQ(SimNotifications::IsoLocal(t), r.iso);
    }
    eng::LocalDateTime ms;
    ms.year = 2024, ms.month = 3, ms.day = 3, ms.hour = 12, ms.second = 28, ms.millisecond = 800;
    EXPECT_EQ(SimNotifications::IsoLocal(ms), "2024-03-03T12:00:28.800+01:00");
}

}  // namespace
