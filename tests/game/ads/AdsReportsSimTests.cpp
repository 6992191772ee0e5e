// The placements' start and the reports as the simulated services record
// them: the screen report, the masked attribution start, level status, and
// revenue sent before attribution was started.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AttributionStarter.h"
#include "game/ads/FirebaseEvent.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"
#include "tests/services/SimTestSupport.h"

using nlohmann::json;
using svc::sim::SimHub;
using svc::sim::SimLog;

namespace {

// Runs the same scene twice, with attribution on and then off, each time in a fresh world and hub
// so that the record counts start from zero. StartInit sends the screen report, LevelStatus one
// event and the impression two, which makes the four analytics records that are read back by
// index.
TEST(AdsReportsSim, StartInitAndReportsReachTheStandIns) {
    eng::PrefsStore::OpenInMemory();
    pp::AdsManager::ResetStack();
    pp::FirebaseEvent::analyticsReady = [] { return true; };
    for (int enableAdjust : {1, 0}) {
        SCOPED_TRACE(enableAdjust);
        eng::World w;
        SimHub hub(simtest::MakeScenario("{}"), "");
        hub.Attach(w);
        eng::GameObject* go = w.CreateGameObject("Ads");
        auto* ads = go->AddComponent<pp::AdsManager>();
        eng::GameObject* adjust = w.CreateGameObject("Adjust", &go->transform());
        // The object is inactive before its component is added, so a recorded Start comes from
        // what StartInit does. Were it active already, the pass with attribution off could record
        // a Start as well.
        adjust->SetActive(false);
        adjust->AddComponent<pp::AttributionStarter>();
        ads->adjustObj = adjust;
        simtest::Advance(w, 0.1);

        ads->StartInit("", "", enableAdjust);
        pp::FirebaseEvent::LevelStatus("Android", 2, "Start");
        pp::FirebaseEvent::LogEventAdsImpresstion("applovin_max_sdk", "0000000000000001", "INTER", 0.0123, "SimNet");
        simtest::Advance(w, 0.1);

        const auto events = hub.log().Records(SimLog::File::Analytics, "analytics", "LogEvent");
        ASSERT_EQ(events.size(), 4u);
        EXPECT_EQ(events[0]["name"], "screen_view");
        EXPECT_EQ(events[0]["params"], json::parse(R"([{"k":"screen_name","s":"Splash"},
                                                       {"k":"screen_class","s":"PocketPuzzlesActivity"}])"));
        EXPECT_EQ(events[1]["params"], json::parse(R"([{"k":"ad_platform","s":"Android"},{"k":"Level","i":2},
                                                       {"k":"Status","s":"Start"}])"));
        EXPECT_EQ(events[2]["name"], "ad_impression");
        EXPECT_EQ(events[3]["name"], "super_impression_ads");
        // Index 3 is the value, after platform, unit name and format.
        EXPECT_EQ(events[3]["params"][3], json::parse(R"({"k":"value","d":0.0123})"));
        for (const auto& e : events) EXPECT_EQ(e["warnings"], json::array()) << e.dump();

        const auto starts = hub.log().Records(SimLog::File::Attribution, "adjust", "Start");
        const auto revenue = hub.log().Records(SimLog::File::Attribution, "adjust", "TrackAdRevenue");
        const auto paid = hub.log().Records(SimLog::File::Attribution, "adjust", "TrackEvent");
        ASSERT_EQ(revenue.size(), 1u);
        ASSERT_EQ(paid.size(), 1u);
        EXPECT_EQ(paid[0]["token"], "qv2hnt");
        if (enableAdjust) {
            ASSERT_EQ(starts.size(), 1u);
            // The logged token must not contain this piece of the clear text.
            EXPECT_EQ(starts[0]["appToken"].get<std::string>().find("simtok"), std::string::npos);
            EXPECT_EQ(starts[0]["environment"], "sandbox");
            // A delivered report has no "dropped" key at all, while one sent with attribution off
            // is still recorded, with the key set to true.
            EXPECT_FALSE(revenue[0].contains("dropped"));
        } else {
            EXPECT_TRUE(starts.empty());
            EXPECT_EQ(revenue[0]["dropped"], true) << "sent even when attribution is off";
            EXPECT_EQ(paid[0]["dropped"], true);
        }
        // Detached while the world it was attached to still exists; both end with this pass.
        hub.Detach();
    }
    // The gate is static and outlives the test, so it is put back for the tests that follow.
    pp::FirebaseEvent::analyticsReady = nullptr;
}

}  // namespace
