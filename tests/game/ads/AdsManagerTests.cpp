// Ad placements: the placement table and its interval clock, the start of the
// ad stack, the app-open timer and the foreground rule (with our own ads
// taking the app away), rewarded requests with and without an open ad stack,
// the day counter, and the attribution start.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdsManager.h"
#include "game/ads/AttributionStarter.h"
#include "tests/game/ads/ServiceRecorders.h"

using namespace eng;
using pp::AdsManager;
using Pos = pp::AdsManager::PositionAds;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A whole ad stack as the placements see it, recording every call.
struct FakeStack {
    // The journal is borrowed, normally from the recorded services, so stack calls and SDK calls
    // land in one list and their relative order can be checked.
    explicit FakeStack(pptest::Journal& j) : journal(j) {}
    pptest::Journal& journal;
    bool open = false;
    bool showing = false;  // the ad stack's "an ad is showing" flag
    bool claimOnShow = false;  // a show call finds an ad ready and claims the flag
    int isShowOpenAds = 0;
    int isMREC = 1;
    std::function<void()> reward;

    // The stack is a process-wide static, and each hook captures this object.
    // AdsManager::ResetStack must therefore run before the object goes away. The hooks read the
    // flags when called, so a test can change open, showing or isMREC after installing.
    void Install() {
        AdsManager::Stack& s = AdsManager::stack();
        s.isOpen = [this] { return open; };
        s.init = [this](const std::string& d) { journal.push_back("init " + d); };
        s.showInterstitial = [this] { Show("interstitial"); };
        s.showReward = [this](std::function<void()> done) {
            // Keeps the action instead of running it; the test calls reward when it wants the
            // reward to be earned.
            reward = std::move(done);
            Show("rewarded");
        };
        s.showBanner = [this] { journal.push_back("banner"); };
        s.showOpenAds = [this] { Show("app-open"); };
        s.isShowingAds = [this] { return showing; };
        s.isShowOpenAds = [this] { return isShowOpenAds; };
        s.isMREC = [this] { return isMREC; };
        s.showMREC = [this] { journal.push_back("mrec show"); };
        s.hideMREC = [this] { journal.push_back("mrec hide"); };
    }
    void Show(const std::string& what) {
        journal.push_back("show " + what);
        // The flag is only ever raised here. Closing the ad is up to the test, which sets showing
        // back to false.
        if (claimOnShow) showing = true;
    }
    int Count(const std::string& line) const { return static_cast<int>(std::count(journal.begin(), journal.end(), line)); }
};

class AdsManagerTest : public ::testing::Test {
protected:
    // The object stays inactive while it is put together, so the manager does not start before
    // adjustObj is set. The attribution child is switched off on its own as well, so activating
    // the parent does not start it; that is left to StartInit.
    void SetUp() override {
        PrefsStore::OpenInMemory();
        stack.Install();
        GameObject* go = w.CreateGameObject("Ads");
        go->SetActive(false);
        ads = go->AddComponent<AdsManager>();
        GameObject* adjust = w.CreateGameObject("Adjust", &go->transform());
        adjust->SetActive(false);
        starter = adjust->AddComponent<pp::AttributionStarter>();
        ads->adjustObj = adjust;
        go->SetActive(true);
    }
    // Undoes the process-wide hooks and clock before the members are destroyed, so nothing the
    // world does on its way out reaches the recording stack.
    void TearDown() override {
        AdsManager::ResetStack();
        WallClock::SetFixedNow(std::nullopt);
    }
    void Run(double seconds) {
        // The small margin absorbs the rounding error of adding 1/60 repeatedly; without it a sum
        // that lands just under the target would cost one extra tick. Run(2 * kFrame) gives
        // exactly two.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) w.Tick(kFrame);
    }

    // Declaration order matters: the stack borrows the journal of the services, and the world,
    // declared after both, is destroyed before them.
    pptest::RecordedServices services;
    FakeStack stack{services.journal};
    World w;
    AdsManager* ads = nullptr;
    pp::AttributionStarter* starter = nullptr;
};

TEST_F(AdsManagerTest, PlacementRuleAndInterval) {
    struct Case {
        const char* name;
        std::string config;
        Pos position;
        // No frame runs in this test, so the time since the last close is simply 0 - lastTime:
        // -30.1 means 30.1 s, which passes an interval of 30, while -30.0 does not, since the
        // comparison is strict.
        double lastTime;  // game time is 0 when the request is made
        bool passes;
    };
    const std::string on30 = R"({"StructAds": {"uiwin_next": {"IsShow": true, "TimeShow": 30}}})";
    // The refused rows at the end use lastTime -100, far beyond the intervals, so it is the table
    // and not the clock that refuses them. The malformed row directly follows one that passes,
    // which also shows that a bad text does not leave the previous table in force.
    const std::vector<Case> cases = {
        {"30.0 s since the last close: not more than 30", on30, Pos::uiwin_next, -30.0, false},
        {"30.1 s since", on30, Pos::uiwin_next, -30.1, true},
        {"at start (lastTime 0) with TimeShow 0", R"({"StructAds": {"uiwin_next": {"IsShow": true}}})",
         Pos::uiwin_next, 0, false},
        {"placement switched off", R"({"StructAds": {"uiwin_next": {"IsShow": false, "TimeShow": 0}}})",
         Pos::uiwin_next, -100, false},
        {"another placement has no entry", on30, Pos::uiwin_home, -100, false},
        {"keys are exact", R"({"StructAds": {"UIWIN_NEXT": {"IsShow": true}}})", Pos::uiwin_next, -100, false},
        {"members in any case", R"({"structads": {"uiwin_next": {"isshow": true, "TIMESHOW": 1}}})",
         Pos::uiwin_next, -100, true},
        {"malformed table", R"({"StructAds": {"uiwin_next": {"IsShow": "yes"}}})", Pos::uiwin_next, -100, false},
        {"empty table", "", Pos::uiwin_next, -100, false},
        {"null table", "null", Pos::uiwin_next, -100, false},
        {"no StructAds member", R"({"ConfigBanner": {"IsShow": false}})", Pos::uiwin_next, -100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads->StartInit("", c.config, 0);
        ads->lastTime = c.lastTime;
        // Drops what StartInit wrote, and any show from the previous row, so the count below
        // belongs to this one request.
        services.journal.clear();
        LogCapture log;
        ads->ShowInterstial(c.position);
        // Refused requests are logged and recorded too; only the passed flag and the call to the
        // stack tell them apart.
        EXPECT_TRUE(log.Contains(std::string("inter ads: ") + AdsManager::PositionName(c.position)));
        ASSERT_FALSE(ads->requests().empty());
        EXPECT_EQ(ads->requests().back().placement, AdsManager::PositionName(c.position));
        EXPECT_EQ(ads->requests().back().passed, c.passes);
        EXPECT_EQ(stack.Count("show interstitial"), c.passes ? 1 : 0);
    }
}

TEST_F(AdsManagerTest, IntervalRunsOnGameTimeOnly) {
    ads->StartInit("", R"({"StructAds": {"uimenu_thumail": {"IsShow": true, "TimeShow": 30}}})", 0);
    // With a time scale of 0 the 40 s of frames add nothing to game time, so the time since
    // lastTime stays 0 and the request fails. The 31 s that follow at normal speed exceed 30 and
    // pass.
    Time::setTimeScale(0);
    Run(40);  // the game is paused: its clock stands
    ads->ShowInterstial(Pos::uimenu_thumail);
    EXPECT_FALSE(ads->requests().back().passed);
    Time::setTimeScale(1);
    Run(31);
    ads->ShowInterstial(Pos::uimenu_thumail);
    EXPECT_TRUE(ads->requests().back().passed);
    // A close restarts the interval (the mediation sets lastTime on a MAX interstitial close).
    ads->lastTime = Time::timeAsDouble();
    ads->ShowInterstial(Pos::uimenu_thumail);
    EXPECT_FALSE(ads->requests().back().passed);
}

TEST_F(AdsManagerTest, ShowInterstialAtChecksTheNumber) {
    ads->StartInit("", R"({"StructAds": {"uisetting_vibration": {"IsShow": true}}})", 0);
    // The entry gives no TimeShow, which counts as 0, and the strict comparison needs more than 0
    // s, so the last close is put one second back.
    ads->lastTime = -1;
    LogCapture log;
    // 19 is the first number past the last placement and -1 the one below the first. Both are
    // refused before a request is recorded, which is why requests() stays empty.
    ads->ShowInterstialAt(19);
    ads->ShowInterstialAt(-1);
    EXPECT_TRUE(log.ContainsError("no placement number 19"));
    EXPECT_TRUE(log.ContainsError("no placement number -1"));
    EXPECT_TRUE(ads->requests().empty());
    ads->ShowInterstialAt(18);
    ASSERT_EQ(ads->requests().size(), 1u);
    EXPECT_EQ(ads->requests()[0].placement, "uisetting_vibration");
    EXPECT_TRUE(ads->requests()[0].passed);
}

TEST_F(AdsManagerTest, StartInitOrderAndAttribution) {
    LogCapture log;
    // The last argument switches attribution on. The exact journal fixes the order: the ad stack
    // is initialised first, then the banner is asked for, then attribution starts, then the screen
    // event goes out.
    ads->StartInit("{\"IdFA\":\"x\"}", R"({"ConfigBanner": {"IsShow": true}})", 1);
    EXPECT_EQ(services.journal,
              (pptest::Journal{"init {\"IdFA\":\"x\"}", "banner", "adjust Start sandbox",
                               "analytics screen_view screen_name=s:Splash screen_class=s:PocketPuzzlesActivity"}));
    EXPECT_TRUE(starter->started());
    EXPECT_TRUE(log.Contains("token ****ok"));
    // The log may show a token only in masked form: six characters become four stars and the last
    // two, and the readable start must not turn up in any line.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("simtok"), std::string::npos) << line.text;

    // Both configuration components hand on: the second start asks again, attribution starts once.
    services.journal.clear();
    ads->StartInit("", R"({"ConfigBanner": {"IsShow": false}})", 1);
    EXPECT_EQ(services.journal,
              (pptest::Journal{"init ", "analytics screen_view screen_name=s:Splash screen_class=s:PocketPuzzlesActivity"}));
    EXPECT_EQ(services.adjust->starts.size(), 1u);
}

TEST_F(AdsManagerTest, AttributionOffLeavesItUnstarted) {
    ads->StartInit("", "", 0);
    EXPECT_FALSE(starter->gameObject().activeSelf());
    EXPECT_TRUE(services.adjust->starts.empty());
    // The last two characters stay visible only when there are more to hide: "ab" is masked whole,
    // while eight characters give six stars and two letters or digits.
    EXPECT_EQ(pp::MaskToken("ab"), "**");
    EXPECT_EQ(pp::MaskToken("a1b2c3d4"), "******d4");
}

// Runs without the fixture because each value of the switch needs a new world, whose start timer
// begins again from zero.
TEST(AdsManagerAppOpen, AfterSevenRealSeconds) {
    for (int showOpen : {1, 0}) {
        SCOPED_TRACE(showOpen);
        PrefsStore::OpenInMemory();
        pptest::RecordedServices services;
        FakeStack stack{services.journal};
        stack.Install();
        stack.isShowOpenAds = showOpen;
        {
            World w;
            w.CreateGameObject("Ads")->AddComponent<AdsManager>();
            Time::setTimeScale(0);  // real time: a paused game does not delay it
            for (int i = 0; i < 414; ++i) w.Tick(kFrame);  // 6.9 s
            EXPECT_EQ(stack.Count("show app-open"), 0);
            // 414 frames are 6.9 s and these 12 bring it to 7.1 s, so the timer has to fire
            // between the two checks. The 600 frames after that, ten more seconds, show that it
            // does not repeat.
            for (int i = 0; i < 12; ++i) w.Tick(kFrame);
            EXPECT_EQ(stack.Count("show app-open"), showOpen);
            for (int i = 0; i < 600; ++i) w.Tick(kFrame);
            EXPECT_EQ(stack.Count("show app-open"), showOpen) << "once";
        }
        AdsManager::ResetStack();
    }
}

TEST_F(AdsManagerTest, ForegroundShowsAppOpenUnlessOurAdTookUsAway) {
    ads->StartInit("", R"({"StructAds": {"uiwin_next": {"IsShow": true}}})", 0);
    stack.isShowOpenAds = 1;
    stack.claimOnShow = true;
    // The start timer would otherwise go off in the middle of a step and be counted as a
    // foreground ad. Its ad is then closed by hand, and two frames let the manager notice.
    Run(8);  // past the start timer: its app-open ad shows and closes
    EXPECT_EQ(stack.Count("show app-open"), 1);
    stack.showing = false;
    Run(2 * kFrame);

    struct Step {
        const char* name;
        std::vector<std::string> script;  // "inter", "bg", "fg", "close" (the ad stack releases its flag), "frame"
        int appOpens;
    };
    // The mark of an ad of ours is set by the request and cleared once a frame finds no ad showing
    // while the app is in front. So a close before the background ends it and the return shows an
    // app-open ad, but a close during the background does not, and the return stays quiet. In the
    // last row the first return shows the one app-open ad, and the return from that ad shows none.
    const std::vector<Step> steps = {
        {"the player leaves and comes back", {"bg", "frame", "fg"}, 1},
        {"our interstitial: closed, then foreground", {"inter", "frame", "bg", "frame", "close", "frame", "fg"}, 0},
        {"our interstitial: foreground, then closed", {"inter", "frame", "bg", "frame", "fg", "close", "frame"}, 0},
        {"nothing was shown: the mark clears", {"inter!", "frame", "bg", "fg"}, 1},
        {"display failed before the background", {"inter", "frame", "close", "frame", "bg", "fg"}, 1},
        {"a request while our ad is up keeps the mark", {"inter", "frame", "bg", "frame", "inter!", "close", "frame", "fg"}, 0},
        {"an app-open ad's own return shows no second one", {"bg", "fg", "frame", "bg", "frame", "close", "fg"}, 1},
    };
    int before = stack.Count("show app-open");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        LogCapture log;
        for (const std::string& op : s.script) {
            if (op == "inter" || op == "inter!") {
                // "inter" finds an ad and raises the showing flag; "inter!" is a request that
                // finds none. Claiming is switched back on afterwards so that an app-open ad shown
                // later in the script still raises the flag.
                stack.claimOnShow = op == "inter";
                // One second since the last close is enough for an interval of 0, so the placement
                // rule never hides what this test is about.
                ads->lastTime = Time::timeAsDouble() - 1;
                ads->ShowInterstial(Pos::uiwin_next);
                stack.claimOnShow = true;
            } else if (op == "bg") w.SetApplicationPaused(true);
            else if (op == "fg") w.SetApplicationPaused(false);
            else if (op == "close") stack.showing = false;
            else w.Tick(kFrame);
        }
        // Settles the step: one frame with the flag as the script left it, then a forced close,
        // then a frame in which the manager sees it. Only then can ownAdAway be expected to be
        // false and the next step start without leftovers.
        w.Tick(kFrame);
        stack.showing = false;
        w.Tick(kFrame);
        EXPECT_EQ(stack.Count("show app-open") - before, s.appOpens);
        EXPECT_FALSE(ads->ownAdAway());
        EXPECT_TRUE(log.Contains("Pause"));
        // Counts are taken as differences, since the journal is not cleared between steps.
        before = stack.Count("show app-open");
    }

    stack.isShowOpenAds = 0;
    w.SetApplicationPaused(true);
    w.SetApplicationPaused(false);
    EXPECT_EQ(stack.Count("show app-open"), before) << "switched off remotely";
}

// Every rewarded request goes to the ad stack, which keeps it even while it
// cannot show; only a request to an open stack marks an ad of ours away.
TEST_F(AdsManagerTest, RewardedRequestsGoToTheStack) {
    int granted = 0;
    // The stack is closed here, yet the request is still passed on with its action, and no ad of
    // ours is marked as away because none can show.
    ads->ShowRewardVideo([&] { ++granted; });
    EXPECT_EQ(stack.Count("show rewarded"), 1);
    EXPECT_FALSE(ads->ownAdAway());
    ASSERT_TRUE(stack.reward);
    stack.reward();
    EXPECT_EQ(granted, 1);

    stack.open = true;
    // Adding 10 instead of 1 tells the two actions apart: a total of 11 means each ran once,
    // whereas the first one running again would give 2.
    ads->ShowRewardVideo([&] { granted += 10; });
    EXPECT_EQ(stack.Count("show rewarded"), 2);
    EXPECT_TRUE(ads->ownAdAway());
    stack.reward();
    EXPECT_EQ(granted, 11);
    ASSERT_EQ(ads->requests().size(), 2u);
    EXPECT_EQ(ads->requests()[1].kind, "rewarded");
}

TEST_F(AdsManagerTest, MrecFollowsTheRemoteSwitchAndBannerStays) {
    ads->ShowMREC();
    ads->HideMREC();
    stack.isMREC = 0;
    ads->ShowMREC();
    ads->HideBanner();
    // The full journal shows the negative cases too: with isMREC at 0 the second show request adds
    // nothing, and neither does HideBanner.
    EXPECT_EQ(services.journal, (pptest::Journal{"mrec show", "mrec hide"}));
}

TEST(AdsManagerDays, CountsDaysByTheDayOfTheMonth) {
    struct Case {
        const char* name;
        // An empty optional leaves the preference unset, which is not the same as storing 0.
        std::optional<int> storedDay, storedCount;
        LocalDateTime now;
        int toDay, countDay;
    };
    // Only the day of the month is compared, so the same number a month later counts as the same
    // day and leaves 5 at 5. A different or missing day adds one to the stored count, with a
    // missing count taken as 0: 5 becomes 6, 2 becomes 3, and a first start gives 1.
    const std::vector<Case> cases = {
        {"first start", std::nullopt, std::nullopt, {2024, 3, 3, 9, 0, 0}, 3, 1},
        {"3 Feb, then 3 Mar: the same day", 3, 5, {2024, 3, 3, 9, 0, 0}, 3, 5},
        {"3 Feb, then 4 Mar", 3, 5, {2024, 3, 4, 9, 0, 0}, 4, 6},
        {"a count without a day", std::nullopt, 2, {2024, 3, 4, 9, 0, 0}, 4, 3},
    };
    pptest::RecordedServices services;
    // No recording stack is installed in this test, so hooks from an earlier one must not remain.
    AdsManager::ResetStack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore::OpenInMemory();
        if (c.storedDay) Prefs::SetInt("toDay", *c.storedDay);
        if (c.storedCount) Prefs::SetInt("countDay", *c.storedCount);
        // Preferences and clock are set before the world is created, because the manager reads
        // them while starting up.
        WallClock::SetFixedNow(c.now);
        World w;
        w.CreateGameObject("Ads")->AddComponent<AdsManager>();
        w.Tick(kFrame);
        // The default of -1 matches no expected value, so a preference that was never written
        // fails the check.
        EXPECT_EQ(Prefs::GetInt("toDay", -1), c.toDay);
        EXPECT_EQ(Prefs::GetInt("countDay", -1), c.countDay);
    }
    WallClock::SetFixedNow(std::nullopt);
}

}  // namespace
