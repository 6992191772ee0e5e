// The ad stack in the real game, through the real binary, headless: a
// player's first minute with the shipped simulated services (the app-open ad
// after 7 s closed in the lobby, level 1 played and won, Next pressed, the
// interstitial that comes then closed), read back from the four outputs and
// the stored mirrors; then a run whose fetch fails, from a fresh install and
// on the values an earlier run stored; and `--level 1 --autoplay` from a
// fresh install, whose autoplayer closes the app-open ad over the level.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ScriptSteps.h"
#include "support/StartCatalogue.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = PP_SOURCE_ASSETS_DIR;
const fs::path kScenarios = fs::path(PP_TEST_FIXTURES) / "services";

using proctest::ReadFile;

std::vector<json> Lines(const fs::path& p) {
    std::vector<json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(json::parse(line));
    return out;
}

std::vector<json> Where(const std::vector<json>& records, const std::string& key, const std::string& value) {
    std::vector<json> out;
    for (const json& r : records)
        if (r.value(key, "") == value) out.push_back(r);
    return out;
}

// The template stem of the start scene's level in menu slot `slot` ("" when none).
std::string LevelStem(int slot) {
    for (const proctest::CatalogueLevel& l : proctest::StartSceneCatalogue(kAssets))
        if (l.number == slot + 1) return l.stem;
    return "";
}

using testkit::steps::Tap;
using testkit::steps::Wait;
using testkit::steps::WaitFor;

constexpr const char* kClose = "TestAds/Fullscreen/Close";
constexpr const char* kTile1 = "MenuCanvas/LevelsPanel/Strip/Page1/Level1";

json LevelStatus(int level, const char* status) {
    return json::array({{{"k", "ad_platform"}, {"s", "Desktop"}}, {{"k", "Level"}, {"i", level}}, {{"k", "Status"}, {"s", status}}});
}

class AdsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        level1_ = LevelStem(0);
        level2_ = LevelStem(1);
        ASSERT_FALSE(level1_.empty());
        ASSERT_TRUE(fs::exists(kAssets / "levels" / level1_ / "solution.json"));
    }

    // Lobby → (the app-open closed when `appOpen`) → Play → tile 1 → level 1
    // won after `idle` seconds in it → Next (its interstitial closed when
    // `interstitial`) → level 2 open.
    json Script(bool appOpen, double idle, bool interstitial) const {
        json steps = json::array({WaitFor("LobbyCanvas/Play", 15)});
        if (appOpen) steps.insert(steps.end(), {WaitFor(kClose, 10), Tap(kClose), Wait(0.2)});
        steps.insert(steps.end(), {Tap("LobbyCanvas/Play"), WaitFor(kTile1, 5), Wait(0.5), Tap(kTile1),
                                   WaitFor("PlayArea/" + level1_ + "(Clone)", 5), Wait(idle)});
        const json solution = json::parse(ReadFile(kAssets / "levels" / level1_ / "solution.json"));
        for (const json& s : solution.at("steps")) steps.push_back(s);
        steps.insert(steps.end(), {WaitFor("WinScreen/Card/Next", 10), Tap("WinScreen/Card/Next")});
        if (interstitial) steps.insert(steps.end(), {WaitFor(kClose, 5), Tap(kClose)});
        steps.insert(steps.end(), {WaitFor("PlayArea/" + level2_ + "(Clone)", 5), Wait(0.5)});
        return steps;
    }

    // With `steps` as the script; an empty list runs no script (`extra` may ask for --autoplay).
    json Run(const json& steps, double seconds, const std::string& scenario = "", std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--headless", "--seconds", std::to_string(seconds), "--seed", "7", "--data-dir",
                                         (dir_ / "data").string(), "--dump", (dir_ / "dump.json").string()};
        if (!steps.empty()) {
            std::ofstream(dir_ / "script.json") << json{{"steps", steps}}.dump(1);
            args.insert(args.end(), {"--script", (dir_ / "script.json").string()});
        }
        if (!scenario.empty()) args.insert(args.end(), {"--services", (kScenarios / scenario).string()});
        args.insert(args.end(), extra.begin(), extra.end());
        fs::remove(dir_ / "dump.json");
        const auto r = proctest::RunProcess(PP_RUNNER_PATH, args, dir_);
        EXPECT_EQ(r.status, 0) << r.err;
        if (!fs::exists(dir_ / "dump.json")) return json::object();
        return json::parse(ReadFile(dir_ / "dump.json"));
    }
    std::vector<json> Out(const char* file) const { return Lines(dir_ / "data" / file); }

    // The Level_Status parameter lists, in order.
    std::vector<json> LevelReports() const {
        std::vector<json> out;
        for (const json& e : Where(Out("analytics.jsonl"), "name", "Level_Status")) out.push_back(e["params"]);
        return out;
    }

    std::string level1_, level2_;
    testkit::TempDir dir_{"pp-ads-e2e"};
};

TEST_F(AdsEndToEnd, APlayersFirstLevelWithTheShippedServices) {
    // 20 s in level 1 so that Next comes after uiwin_next's 30 s of game time.
    const json dump = Run(Script(true, 20, true), 90);
    ASSERT_FALSE(dump.empty());

    const auto analytics = Out("analytics.jsonl");
    ASSERT_FALSE(analytics.empty());
    EXPECT_EQ(analytics[0]["name"], "screen_view");
    EXPECT_EQ(analytics[0]["params"], json::parse(R"([{"k":"screen_name","s":"Splash"},
                                                       {"k":"screen_class","s":"PocketPuzzlesActivity"}])"));
    EXPECT_EQ(LevelReports(), (std::vector<json>{LevelStatus(2, "Start"), LevelStatus(2, "Win"), LevelStatus(3, "Start")}));

    // Every impression is reported twice, the second as super_impression_ads,
    // and each reaches attribution as revenue and the revenue event.
    std::set<std::string> formats;
    std::vector<double> revenues;
    for (std::size_t i = 0; i < analytics.size(); ++i) {
        if (analytics[i]["name"] != "ad_impression") continue;
        ASSERT_LT(i + 1, analytics.size());
        EXPECT_EQ(analytics[i + 1]["name"], "super_impression_ads");
        EXPECT_EQ(analytics[i + 1]["params"], analytics[i]["params"]);
        const json& p = analytics[i]["params"];
        EXPECT_EQ(p[0], json::parse(R"({"k":"ad_platform","s":"applovin_max_sdk"})"));
        EXPECT_EQ(p[4], json::parse(R"({"k":"currency","s":"USD"})"));
        formats.insert(p[2]["s"].get<std::string>());
        revenues.push_back(p[3]["d"].get<double>());
    }
    for (const char* f : {"BANNER", "APPOPEN", "INTER"}) EXPECT_TRUE(formats.count(f)) << f;
    for (const json& e : analytics) EXPECT_EQ(e["warnings"], json::array()) << e.dump();

    const auto attribution = Out("attribution.jsonl");
    const auto starts = Where(attribution, "op", "Start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["appToken"], "****ok") << "the token is masked";
    const auto tracked = Where(attribution, "op", "TrackAdRevenue");
    const auto events = Where(attribution, "op", "TrackEvent");
    ASSERT_EQ(tracked.size(), revenues.size());
    ASSERT_EQ(events.size(), revenues.size());
    for (std::size_t i = 0; i < revenues.size(); ++i) {
        EXPECT_EQ(tracked[i]["source"], "applovin_max_sdk");
        EXPECT_DOUBLE_EQ(tracked[i]["revenue"].get<double>(), revenues[i]);
        EXPECT_EQ(tracked[i]["started"], true);
        EXPECT_EQ(events[i]["token"], "qv2hnt");
        EXPECT_DOUBLE_EQ(events[i]["revenue"].get<double>(), revenues[i]);
    }

    // The app-open ad 7 real seconds after start; interstitials asked for at
    // the tile and at Next, shown only where the placement let them.
    const auto ads = Out("ads.jsonl");
    const auto appOpen = Where(ads, "op", "ShowAppOpenAd");
    ASSERT_EQ(appOpen.size(), 1u);
    EXPECT_NEAR(appOpen[0]["t_real"].get<double>(), 7.0, 0.1);
    std::vector<std::string> placements;
    std::vector<double> passedAt;
    for (const json& r : dump["ads"]["requests"]) {
        if (r["kind"] != "interstitial") continue;
        placements.push_back(r["placement"]);
        if (r["passed"] == true) passedAt.push_back(r["time"]);
    }
    // Next opens level 2 as its tile would (uimenu_thumail), then asks for uiwin_next.
    EXPECT_EQ(placements, (std::vector<std::string>{"play_btn", "uimenu_thumail", "uimenu_thumail", "uiwin_next"}));
    const auto shows = Where(ads, "op", "ShowInterstitial");
    ASSERT_EQ(shows.size(), 1u) << "only uiwin_next had its interval behind it";
    ASSERT_EQ(passedAt.size(), 1u);
    EXPECT_EQ(shows[0]["unit"], "0000000000000001");
    EXPECT_NEAR(shows[0]["t_real"].get<double>(), passedAt[0], 1e-6);
    EXPECT_EQ(Where(ads, "op", "InterstitialHidden").size(), 1u) << "closed by the script's tap";
    EXPECT_GT(dump["ads"]["interval"]["lastTime"].get<double>(), 30.0) << "the close restarted the interval";

    // The mirrors of the served values.
    const json& prefs = dump["prefs"];
    EXPECT_EQ(prefs["isShowOpenAds"], 1);
    EXPECT_EQ(prefs["enableAdjust"], 1);
    EXPECT_EQ(prefs["isBannerAdv"], 0);
    EXPECT_EQ(json::parse(prefs["dataNetwork"].get<std::string>())["IdFA"], "0000000000000001");
    EXPECT_EQ(json::parse(prefs["data_adsconfig_default"].get<std::string>())["IdRW"], "0000000000000002");
    EXPECT_EQ(json::parse(prefs["ads_config"].get<std::string>())["StructAds"]["uiwin_next"]["TimeShow"], 30);
    EXPECT_FALSE(prefs.contains("DataLevels")) << "an empty served level list is not stored";
    EXPECT_EQ(prefs["countDay"], 1);
    EXPECT_EQ(prefs["LevelActived"], 2);
    EXPECT_EQ(dump["ads"]["isInit"], true);
    EXPECT_EQ(dump["ads"]["isShowingAds"], false);

    const json calendar = json::parse(ReadFile(dir_ / "data" / "notifications.json"));
    ASSERT_GE(calendar["pending"].size(), 27u) << "the reminder calendar is laid out at start";
    for (const json& r : calendar["pending"]) EXPECT_FALSE(r["text"].get<std::string>().empty()) << r.dump();
}

// A fresh install without network: the fetch fails, nothing fills; the game
// plays from its built-in level list and no ad shows.
TEST_F(AdsEndToEnd, OfflineFirstRunStillPlays) {
    const json dump = Run(Script(false, 0, false), 60, "offline.json");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(LevelReports(), (std::vector<json>{LevelStatus(2, "Start"), LevelStatus(2, "Win"), LevelStatus(3, "Start")}));
    const auto ads = Out("ads.jsonl");
    EXPECT_TRUE(Where(ads, "op", "ShowAppOpenAd").empty());
    EXPECT_TRUE(Where(ads, "op", "ShowInterstitial").empty());
    EXPECT_FALSE(dump["prefs"].contains("dataNetwork")) << "nothing fetched, nothing mirrored";
    EXPECT_EQ(dump["ads"]["isInit"], false) << "the built-in mediation document loads ads but opens nothing";
    EXPECT_TRUE(Where(Out("attribution.jsonl"), "op", "Start").empty()) << "attribution is off until configured";
    EXPECT_EQ(dump["prefs"]["LevelActived"], 2);
}

// A first run online stores the served values; a second run whose fetch
// fails starts the ad stack on them.
TEST_F(AdsEndToEnd, ASecondRunUsesTheStoredValuesWhenTheFetchFails) {
    Run(Script(true, 0, false), 40);
    const json dump = Run(Script(true, 0, false), 40, "fetch_error.json");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump["ads"]["isInit"], true) << "opened with the stored mediation document";
    EXPECT_EQ(dump["ads"]["remote"]["isShowOpenAds"], 1);
    const auto ads = Out("ads.jsonl");
    ASSERT_EQ(Where(ads, "op", "ShowAppOpenAd").size(), 1u);
    EXPECT_FALSE(Where(ads, "op", "LoadInterstitial").empty());
    EXPECT_EQ(Where(ads, "op", "LoadInterstitial")[0]["unit"], "0000000000000001");
    ASSERT_EQ(Where(Out("attribution.jsonl"), "op", "Start").size(), 1u) << "enableAdjust 1 was stored";
    const auto splash = Where(Out("analytics.jsonl"), "name", "screen_view");
    EXPECT_EQ(splash.size(), 1u) << "only the first component starts the stack after a failed fetch";
    EXPECT_EQ(dump["prefs"]["LevelActived"], 2) << "progress kept from the first run";
    EXPECT_EQ(dump["prefs"]["countDay"], 1) << "the same day";
}

// The first level autoplayed from a fresh install with the shipped services:
// the app-open ad comes up over the level 7 s in, the autoplayer taps its X
// (the SDK reports it hidden by the player, well before the minute is up) and
// the solution is played on to the win.
TEST_F(AdsEndToEnd, AutoplayClosesTheAppOpenAdOverTheFirstLevelAndWins) {
    const json dump = Run(json::array(), 60, "", {"--level", "1", "--autoplay"});
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(dump["game"]["isCompleted"], true);
    EXPECT_EQ(dump["game"]["winShown"], true);
    EXPECT_EQ(LevelReports(), (std::vector<json>{LevelStatus(2, "Start"), LevelStatus(2, "Win")}));
    EXPECT_EQ(dump["prefs"]["LevelActived"], 2);

    const auto ads = Out("ads.jsonl");
    const auto shown = Where(ads, "op", "ShowAppOpenAd");
    const auto hidden = Where(ads, "op", "AppOpenHidden");
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_NEAR(shown[0]["t_real"].get<double>(), 7.0, 0.1);
    const double open = hidden[0]["t_real"].get<double>() - shown[0]["t_real"].get<double>();
    EXPECT_GT(open, 0);
    EXPECT_LT(open, 0.5) << "closed as soon as its X works";
    EXPECT_EQ(dump["ads"]["isShowingAds"], false);
}

}  // namespace
