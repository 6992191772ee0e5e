// The mediation between the two ad SDKs: start order, MAX retry delays on
// game time, the AdMob floor choice, the show rules, who holds the "an ad is
// showing" flag and the game clock, AdMob reloads on real time, and the
// revenue reports.
#include <algorithm>
#include <limits>

#include "tests/game/ads/AdsFixture.h"

namespace pp::adstest {
namespace {

// The fake SDKs log each call as the method name, a colon and the ad unit. These strings must
// match that form exactly, because the tests count log entries by the whole text.
const std::string kLoadFA = std::string("LoadInterstitial:") + kFA;
const std::string kShowFA = std::string("ShowInterstitial:") + kFA;
const std::string kShowRW = std::string("ShowRewardedAd:") + kRW;

using MediationTest = AdsTest;

// Adds a stopwatch for the retry tests. A test fires a loadFailed callback by hand and then
// measures how long the mediation waits before it asks the SDK to load again.
class MediationRetryTest : public AdsTest {
protected:
    // Game seconds from now until the MAX SDK sees `call` once more (-1 after 100 s).
    double UntilNext(const std::string& call) {
        // Counting from the present total leaves out the loads that StartAds or an earlier retry
        // has already logged.
        const int before = max->log.Count(call);
        const double start = eng::Time::timeAsDouble();
        // Both the limit and the result are in game time, so the game clock must be running when
        // this is called. At time scale 0 the difference would stay at 0 and the loop would not
        // reach its 100 s limit.
        while (eng::Time::timeAsDouble() - start < 100) {
            Frames(1);
            if (max->log.Count(call) > before) return eng::Time::timeAsDouble() - start;
        }
        return -1;
    }
};

TEST_F(MediationRetryTest, InterstitialDelaysGrowToSixtyFourAndResetAfterALoad) {
    StartAds();
    eng::LogCapture logs;
    // The wait doubles with each failure in a row: 2, 4, 8, 16, 32, 64. The seventh value repeats
    // 64 to show that the growth stops there. Two frames of tolerance cover the frame that handles
    // the callback and the stepping of the stopwatch in whole frames.
    for (double expected : {2, 4, 8, 16, 32, 64, 64}) {
        max->inter.loadFailed(kFA, {svc::MaxErrorCode::NoFill, "no fill"});
        EXPECT_NEAR(UntilNext(kLoadFA), expected, 2 * kFrame);
    }
    EXPECT_TRUE(logs.Contains("Interstitial failed to load with error code: NoFill"));
    // A successful load sets the counter back to 0, so the failure after it waits 2 s again and
    // not 64 s.
    MaxInterLoaded(0.001);
    EXPECT_EQ(mediation->interstitialRetryAttempt, 0);
    max->inter.loadFailed(kFA, {svc::MaxErrorCode::NetworkError, ""});
    EXPECT_NEAR(UntilNext(kLoadFA), 2, 2 * kFrame);
    EXPECT_TRUE(logs.Contains("Interstitial failed to load with error code: NetworkError"));
}

TEST_F(MediationRetryTest, AppOpenCounterSurvivesASuccess) {
    StartAds();
    const std::string load = std::string("LoadAppOpenAd:") + kOpen;
    max->appOpen.loadFailed(kOpen, {svc::MaxErrorCode::NoFill, ""});
    EXPECT_NEAR(UntilNext(load), 2, 2 * kFrame);
    max->appOpen.loadFailed(kOpen, {svc::MaxErrorCode::NoFill, ""});
    EXPECT_NEAR(UntilNext(load), 4, 2 * kFrame);
    // The guard lets the test run whether or not a loaded handler is registered for app-open;
    // calling an empty std::function would throw. Either way the count of 2 must survive, so the
    // third failure waits 8 s.
    if (max->appOpen.loaded) max->appOpen.loaded(kOpen, FakeMax::Info(kOpen, "APPOPEN", 0.001));
    Frames(1);
    max->appOpen.loadFailed(kOpen, {svc::MaxErrorCode::NoFill, ""});
    EXPECT_NEAR(UntilNext(load), 8, 2 * kFrame);
}

// The three MAX full-screen formats share one set of handlers: each row keeps
// its own identifier, counter and texts, and only app-open keeps its count.
TEST_F(MediationRetryTest, EachMaxFormatRetriesOnItsOwnCounter) {
    // The pointers to members let one loop drive all three formats. `listener` picks the callbacks
    // on the fake SDK and `retry` picks the counter on the mediation, so a new format needs only a
    // new row.
    struct Row {
        const char* name;
        svc::MaxAdListener FakeMax::*listener;
        const char* unit;
        const char* load;
        int AdmobVsMaxMediationManager::*retry;
        const char* failedLog;  // "" for none
        int afterALoad;         // the counter once an ad loaded after two failures
    };
    const Row rows[] = {
        {"interstitial", &FakeMax::inter, kFA, "LoadInterstitial:", &AdmobVsMaxMediationManager::interstitialRetryAttempt,
         "Interstitial failed to load with error code: NoFill", 0},
        {"rewarded", &FakeMax::rewarded, kRW, "LoadRewardedAd:", &AdmobVsMaxMediationManager::rewardedRetryAttempt,
         "Rewarded ad failed to load with error code: NoFill", 0},
        {"app-open", &FakeMax::appOpen, kOpen, "LoadAppOpenAd:", &AdmobVsMaxMediationManager::openAdsRetryAttempt, "", 2},
    };
    StartAds();
    // The rows run one after another in the same session. Each must start at 2 s although the rows
    // before it have already failed twice, which would not hold if the formats shared a counter.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        eng::LogCapture logs;
        const svc::MaxAdListener& l = (*max).*r.listener;
        for (double expected : {2, 4}) {
            l.loadFailed(r.unit, {svc::MaxErrorCode::NoFill, ""});
            EXPECT_NEAR(UntilNext(std::string(r.load) + r.unit), expected, 2 * kFrame);
        }
        // Compares the whole line and counts the matches, so each of the two failures must log its
        // text exactly once. A substring search would miss a doubled line.
        const auto failed = std::count_if(logs.lines().begin(), logs.lines().end(),
                                          [&](const eng::LogCapture::Line& x) { return x.text == r.failedLog; });
        EXPECT_EQ(failed, *r.failedLog ? 2 : 0);
        if (l.loaded) l.loaded(r.unit, FakeMax::Info(r.unit, "AD", 0.001));
        Frames(1);
        // Two failures bring the counter to 2. The load then clears it for interstitial and
        // rewarded, while app-open still reads 2.
        EXPECT_EQ((*mediation).*r.retry, r.afterALoad);
    }
}

// One of the two seconds of the first retry delay passes, then the game is paused for ten. The
// load must not go out during the pause, and about one second must remain afterwards.
TEST_F(MediationRetryTest, RetryWaitsOnGameTimeSoAPauseDelaysIt) {
    StartAds();
    const std::string load = std::string("LoadRewardedAd:") + kRW;
    eng::LogCapture logs;
    max->rewarded.loadFailed(kRW, {svc::MaxErrorCode::NoNetwork, ""});
    Frames(1);
    EXPECT_TRUE(logs.Contains("Rewarded ad failed to load with error code: NoNetwork"));
    Seconds(1);
    eng::Time::setTimeScale(0);  // the pause screen
    const int before = max->log.Count(load);
    Seconds(10);
    EXPECT_EQ(max->log.Count(load), before);
    // The clock has to run again before UntilNext, which measures game time. What is left is 2 - 1
    // = 1 s, with a third frame of tolerance because one frame was already spent before the pause.
    eng::Time::setTimeScale(1);
    EXPECT_NEAR(UntilNext(load), 1, 3 * kFrame);
}

// ---------------------------------------------------------------------------

TEST_F(MediationTest, MaxStartOrderBannerAndConsent) {
    struct Case {
        int isBannerAdv;
        svc::ConsentGeography geo;
        bool banner, consent;
    };
    for (const Case& c : {Case{0, svc::ConsentGeography::Gdpr, true, true},
                          Case{1, svc::ConsentGeography::Other, false, false},
                          Case{1, svc::ConsentGeography::Unknown, false, false}}) {
        SCOPED_TRACE(c.isBannerAdv);
        // The framework has already run SetUp once and will run TearDown once after the body.
        // Tearing down first and setting up again keeps those calls in pairs and gives each row
        // new fakes with empty logs.
        TearDown();
        SetUp();
        rc->isBannerAdv = c.isBannerAdv;
        StartAds(MediationJson(), c.geo);
        std::vector<std::string> expected = {"InitializeSdk", std::string("LoadAppOpenAd:") + kOpen, kLoadFA,
                                             std::string("LoadRewardedAd:") + kRW};
        if (c.banner) {
            expected.push_back(std::string("CreateBanner:") + kBN);
            expected.push_back(std::string("SetBannerExtraParameter:") + kBN + ":adaptive_baner=true");
            expected.push_back(std::string("ShowBanner:") + kBN);
        }
        if (c.consent) expected.push_back("ShowCmpForExistingUser");
        // Compares the complete log, so an extra call, a missing call or a changed order fails.
        // The three loads follow the SDK start, the banner calls come after them, and the consent
        // form comes last.
        EXPECT_EQ(max->log.calls(), expected);
        // Shown once and never hidden; without the set-up the show still reaches the SDK (nothing is created).
        mediation->ShowBanner();
        control->ShowBanner();
        control->HiddenBanner();
        EXPECT_EQ(max->log.Count(std::string("ShowBanner:") + kBN), 1);
    }
}

// The second Init stands for the set-up being reached again in the same run. Neither SDK may see a
// second start call.
TEST_F(MediationTest, EachSdkIsInitialisedOncePerRun) {
    mediation->Init("a", "b", "c", "d", "e", {}, {}, {}, 0);
    mediation->Init("a", "b", "c", "d", "e", {}, {}, {}, 0);
    EXPECT_EQ(max->log.Count("InitializeSdk"), 1);
    EXPECT_EQ(admob->log.Count("Initialize"), 1);
}

// ---------------------------------------------------------------------------
// Floor choice: first Value >= revenue x 1000 + ValueAdd, else the highest.

struct FloorCase {
    const char* name;
    std::string floors;
    double revenue;
    std::string unit;  // "" = no AdMob load
    double value;
    friend void PrintTo(const FloorCase& c, std::ostream* os) { *os << c.name; }
};

class MediationFloorTest : public AdsTest, public ::testing::WithParamInterface<FloorCase> {};

TEST_P(MediationFloorTest, ChoosesTheFloorAboveTheMaxPrice) {
    const FloorCase& c = GetParam();
    StartAds(MediationJson(c.floors));
    MaxInterLoaded(c.revenue);
    if (c.unit.empty()) {
        EXPECT_TRUE(admob->interLoads.empty());
        return;
    }
    // An ASSERT and not an EXPECT, because the next line indexes the first element and must not
    // run on an empty list.
    ASSERT_EQ(admob->interLoads.size(), 1u);
    EXPECT_EQ(admob->interLoads[0].first, c.unit);
    EXPECT_DOUBLE_EQ(mediation->valueFAAdmob, c.value);
    EXPECT_TRUE(mediation->isLoadingFAAdmob);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::string k135 = R"([{"Id":"fa-5","Value":5.0},{"Id":"fa-1","Value":1.0},{"Id":"fa-3","Value":3.0}])";

// The NaN and infinity rows matter because NaN makes every comparison false and infinity lies
// above every floor; without a check of their own, both could fall through to the highest floor.
// In the row of equal values "b" comes before "a", so a sort that broke ties by Id would fail. The
// last argument builds test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediationFloorTest,
    ::testing::Values(FloorCase{"Revenue0002TakesThree", k135, 0.002, "fa-3", 3.0},
                      FloorCase{"Revenue001TakesTheHighest", k135, 0.01, "fa-5", 5.0},
                      FloorCase{"ExactlyOnTheFloor", k135, 0.0005, "fa-1", 1.0},
                      FloorCase{"EmptyListLoadsNothing", "[]", 0.002, "", 0},
                      FloorCase{"NullListLoadsNothing", "null", 0.002, "", 0},
                      FloorCase{"NonFiniteRevenueLoadsNothing", k135, kNaN, "", 0},
                      FloorCase{"InfiniteRevenueLoadsNothing", k135, std::numeric_limits<double>::infinity(), "", 0},
                      FloorCase{"EqualValuesKeepServedOrder",
                                R"([{"Id":"b","Value":3},{"Id":"a","Value":3},{"Id":"c","Value":1}])", 0.002, "b", 3.0},
                      FloorCase{"UnusableEntriesDropped",
                                R"([{"Id":"","Value":3},{"Id":"x","Value":4},{"Id":"y","Value":9}])", 0.002, "x", 4.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediationTest, NonFiniteFloorsAreDroppedWithAnError) {
    eng::LogCapture logs;
    const float inf = std::numeric_limits<float>::infinity();
    // Calls Init directly because JSON has no way to write infinity or NaN. The first list is for
    // interstitials and the second for rewarded ads. "bad" fails on its value and the third entry
    // on its empty Id.
    mediation->Init("a", "b", "c", "d", "e", {{"lo", 2}, {"bad", inf}, {"", 1}, {"hi", 7}}, {{"nan", std::nanf("")}},
                    {}, 0);
    ASSERT_EQ(mediation->listManualIDFA.size(), 2u);
    EXPECT_EQ(mediation->listManualIDFA[0].Id, "lo");
    EXPECT_EQ(mediation->listManualIDFA[1].Id, "hi");
    EXPECT_TRUE(mediation->listManualIDRW.empty());
    // The number in the message is the position in the list as it was passed in, not in the
    // shortened one, so "hi" keeps the place after entries 1 and 2.
    EXPECT_TRUE(logs.ContainsError("'ListIDAddValueFA': entry 1 dropped"));
    EXPECT_TRUE(logs.ContainsError("'ListIDAddValueFA': entry 2 dropped"));
    EXPECT_TRUE(logs.ContainsError("'ListIDAddValueRW': entry 0 dropped"));
}

TEST_F(MediationTest, AdmobLoadWaitsWhileOneIsInFlightOrShowable) {
    StartAds();
    eng::LogCapture logs;
    MaxInterLoaded(0.002);
    MaxInterLoaded(0.002);  // in flight: no second request
    EXPECT_EQ(admob->interLoads.size(), 1u);
    // Filling the request ends the loading state, but the ad is now ready to show. The third MAX
    // load therefore meets a different condition from the second and must still request nothing.
    auto ad = admob->FillInter();
    Frames(1);
    EXPECT_TRUE(logs.Contains("Interstitial ad loaded with response : {\"unit\":\"fa-3\"}"));
    MaxInterLoaded(0.002);  // a showable ad stays in place
    EXPECT_EQ(admob->interLoads.size(), 1u);
    EXPECT_FALSE(ad->destroyed);
}

TEST_F(MediationTest, AMaxLoadLeavesTheAdmobAdOnScreenAlone) {
    StartAds();
    MaxInterLoaded(0.002);
    auto ad = admob->FillInter();
    // With MAX no longer ready, the show request falls to the AdMob ad.
    max->ready.erase(kFA);
    Frames(1);
    manager->lastTime = -100;
    control->ShowFAAds();
    ASSERT_EQ(ad->shows, 1);
    ad->events.opened();
    Frames(1);
    // An ad on screen is neither being requested nor waiting to be shown, so it is a third state
    // that the load path must respect. Replacing the ad here would destroy it under the player and
    // lose the closed event that releases the flag.
    MaxInterLoaded(0.002);  // the next MAX ad arrives while the player watches the AdMob one
    EXPECT_FALSE(ad->destroyed);
    EXPECT_EQ(admob->interLoads.size(), 1u);
    EXPECT_TRUE(control->isShowingAds);
    ad->events.closed();
    Frames(1);
    EXPECT_FALSE(control->isShowingAds);
}

TEST_F(MediationTest, AdmobLoadErrorIsLoggedAndNotRetriedUntilTheNextMaxLoad) {
    StartAds();
    eng::LogCapture logs;
    MaxInterLoaded(0.002);
    admob->interLoads.back().second(nullptr, svc::LoadAdError{3, "No fill."});
    MaxRewardedLoaded(0.002);
    // The rewarded callback brings neither an ad nor an error. It must still count as a failure,
    // logged with nothing after the colon.
    admob->rewardedLoads.back().second(nullptr, std::nullopt);
    Frames(1);
    EXPECT_TRUE(logs.ContainsError("interstitial ad failed to load an ad with error : Code: 3, Message: No fill."));
    EXPECT_TRUE(logs.ContainsError("Rewarded ad failed to load an ad with error : "));
    EXPECT_TRUE(logs.Contains("Loading the rewarded ad."));
    EXPECT_FALSE(mediation->isLoadingFAAdmob);
    // Seventy seconds is longer than the longest MAX retry delay of 64 s, so a retry on that
    // schedule would show up here. Only the next MAX load starts a new AdMob request, and for that
    // the loading flag must have been cleared by the failure.
    Seconds(70);
    EXPECT_EQ(admob->interLoads.size(), 1u);
    MaxInterLoaded(0.002);
    EXPECT_EQ(admob->interLoads.size(), 2u);
}

// ---------------------------------------------------------------------------
// Interstitial show rule.

TEST_F(MediationTest, InterstitialShowRule) {
    struct Case {
        bool maxReady, admobReady;
        int maxShows, admobShows;
    };
    for (const Case& c : {Case{true, false, 1, 0}, Case{false, true, 0, 1}, Case{true, true, 1, 0},
                          Case{false, false, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.maxReady) + std::to_string(c.admobReady));
        TearDown();
        SetUp();
        StartAds();
        std::shared_ptr<FakeAd> ad;
        if (c.admobReady) {
            // AdMob requests are started by a MAX load, so the AdMob ad can only be obtained this
            // way. That also leaves MAX ready, which is why the readiness is set or erased again
            // below for each row.
            MaxInterLoaded(0.002);
            ad = admob->FillInter();
            Frames(1);
        }
        if (c.maxReady) max->ready.insert(kFA);
        else max->ready.erase(kFA);
        EXPECT_EQ(mediation->GetFA(), c.maxReady || c.admobReady);
        control->ShowFAAds();
        EXPECT_EQ(max->log.Count(kShowFA), c.maxShows);
        EXPECT_EQ(ad ? ad->shows : 0, c.admobShows);
        EXPECT_EQ(control->isShowingAds, c.maxShows + c.admobShows > 0);
        // While one is up, no further interstitial or app-open.
        max->ready.insert(kOpen);
        // A second request right after the first. When an ad is up, the counts must not move and
        // app-open is refused; in the row with no ad ready nothing holds the flag, so app-open
        // does get through.
        control->ShowFAAds();
        control->ShowOpenAds();
        EXPECT_EQ(max->log.Count(kShowFA), c.maxShows);
        EXPECT_EQ(max->log.Count(std::string("ShowAppOpenAd:") + kOpen), c.maxShows + c.admobShows > 0 ? 0 : 1);
        if (c.maxReady && c.admobReady) {
            // MAX went first; the AdMob ad is still there for the next request.
            max->ready.erase(kFA);
            // The hidden callback gives the flag back. As MAX is no longer ready, the next request
            // goes to the AdMob ad that was kept.
            max->inter.hidden(kFA, FakeMax::Info(kFA, "INTER", 0));
            Frames(1);
            EXPECT_FALSE(control->isShowingAds);
            control->ShowFAAds();
            EXPECT_EQ(ad->shows, 1);
        }
    }
}

TEST_F(MediationTest, MaxInterstitialHoldsTheClockAndRestartsTheInterval) {
    StartAds();
    MaxInterLoaded(0.002);
    Seconds(5);
    control->ShowFAAds();
    max->inter.displayed(kFA, FakeMax::Info(kFA, "INTER", 0.002));
    Frames(1);
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    // Taken while the clock is already held. Game time cannot advance until the ad is hidden, so
    // the same value must later turn up in lastTime as the start of the new interval.
    const double before = eng::Time::timeAsDouble();
    Seconds(3);
    EXPECT_DOUBLE_EQ(eng::Time::timeAsDouble(), before);  // frozen
    eng::LogCapture logs;
    max->ready.erase(kFA);
    const int loads = max->log.Count(kLoadFA);
    max->inter.hidden(kFA, FakeMax::Info(kFA, "INTER", 0.002));
    Frames(1);
    EXPECT_TRUE(logs.Contains("Interstitial dismissed"));
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(control->isShowingAds);
    EXPECT_EQ(max->log.Count(kLoadFA), loads + 1);
    EXPECT_NEAR(manager->lastTime, before, 1e-9);
}

TEST_F(MediationTest, MaxDisplayFailureReloadsAtOnceAndLeavesTheInterval) {
    StartAds();
    MaxInterLoaded(0.002);
    // A recognisable value that no code path would produce by chance, so the check below can tell
    // "left alone" from "set to the present time".
    manager->lastTime = 1.5;
    control->ShowFAAds();
    eng::LogCapture logs;
    const int loads = max->log.Count(kLoadFA);
    max->inter.displayFailed(kFA, {svc::MaxErrorCode::FullscreenAdNotReady, ""}, FakeMax::Info(kFA, "INTER", 0));
    // One frame is enough for the reload, so a display failure does not go through the 2 s retry
    // delay that a load failure has. The displayed callback never came, so the clock stays at 1.
    Frames(1);
    EXPECT_TRUE(logs.Contains("Interstitial failed to display with error code: FullscreenAdNotReady"));
    EXPECT_EQ(max->log.Count(kLoadFA), loads + 1);
    EXPECT_FALSE(control->isShowingAds);
    EXPECT_EQ(manager->lastTime, 1.5);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

// ---------------------------------------------------------------------------
// Rewarded choice: the announced MAX price (not per mille) against the floor.

TEST_F(MediationTest, RewardedChoiceByPrice) {
    struct Case {
        double maxRevenue;
        bool maxShown;
    };
    // 0.004 tells the units apart: taken per mille it would be 4 and beat the floor of 3.0, but as
    // announced it loses and AdMob is shown. 5.0 beats the floor. 3.0 is a tie, which goes to
    // AdMob.
    for (const Case& c : {Case{0.004, false}, Case{5.0, true}, Case{3.0, false}}) {
        SCOPED_TRACE(c.maxRevenue);
        TearDown();
        SetUp();
        StartAds();
        MaxRewardedLoaded(0.0001);  // floor 3.0 chosen for the AdMob ad
        auto ad = admob->FillRewarded();
        // The second load changes only the MAX price. The AdMob ad is already filled, so it keeps
        // the floor of 3.0 it was requested with, and the two assertions below make sure of that
        // before the choice is tested.
        MaxRewardedLoaded(c.maxRevenue);
        ASSERT_DOUBLE_EQ(mediation->valueRWAdmob, 3.0);
        ASSERT_DOUBLE_EQ(mediation->RwValueMax(), c.maxRevenue);
        EXPECT_TRUE(control->CheckRW());
        control->ShowReward([] {});
        EXPECT_EQ(max->log.Count(kShowRW), c.maxShown ? 1 : 0);
        EXPECT_EQ(ad->shows, c.maxShown ? 0 : 1);
        EXPECT_TRUE(control->isShowingAds);
    }
}

TEST_F(MediationTest, RewardedLogsAndLeavesTheIntervalClock) {
    StartAds();
    eng::LogCapture logs;
    MaxRewardedLoaded(0.01);
    manager->lastTime = 2;
    control->ShowReward([] {});
    max->rewarded.displayed(kRW, FakeMax::Info(kRW, "REWARDED", 0.01));
    max->rewarded.clicked(kRW, FakeMax::Info(kRW, "REWARDED", 0.01));
    Frames(1);
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    max->rewarded.hidden(kRW, FakeMax::Info(kRW, "REWARDED", 0.01));
    Frames(1);
    for (const char* text : {"Rewarded ad loaded", "Rewarded ad displayed", "Rewarded ad clicked", "Rewarded ad dismissed"})
        EXPECT_TRUE(logs.Contains(text)) << text;
    // Only interstitials restart the interval, so the value set before the show must still be
    // there after the rewarded ad closes.
    EXPECT_EQ(manager->lastTime, 2);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
    EXPECT_FALSE(control->isShowingAds);
}

// A rewarded request during an interstitial still reaches the SDK; its
// refusal does not take the interstitial's flag or clock hold away.
TEST_F(MediationTest, RewardedRefusalDuringAnInterstitialKeepsTheInterstitialsClaim) {
    StartAds();
    MaxInterLoaded(0.002);
    MaxRewardedLoaded(0.01);
    control->ShowFAAds();
    max->inter.displayed(kFA, FakeMax::Info(kFA, "INTER", 0.002));
    Frames(1);
    control->ShowReward([] {});
    EXPECT_EQ(max->log.Count(kShowRW), 1);
    // Each show request registers its own claim, so two can be held at once. The flag drops when
    // the last claim goes, and the refusal below removes only the rewarded one.
    EXPECT_EQ(mediation->showOwners(), (std::vector<std::string>{"MAX interstitial", "MAX rewarded"}));
    max->rewarded.displayFailed(kRW, {svc::MaxErrorCode::FullscreenAdAlreadyShowing, ""},
                                FakeMax::Info(kRW, "REWARDED", 0));
    Frames(1);
    EXPECT_TRUE(control->isShowingAds);
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    max->ready.insert(kOpen);
    control->ShowOpenAds();
    EXPECT_EQ(max->log.Count(std::string("ShowAppOpenAd:") + kOpen), 0);
    max->inter.hidden(kFA, FakeMax::Info(kFA, "INTER", 0.002));
    Frames(1);
    EXPECT_FALSE(control->isShowingAds);
    EXPECT_EQ(eng::Time::timeScale(), 1.f);
}

TEST_F(MediationTest, ShowAdRWChecksTheAdmobAd) {
    StartAds();
    eng::LogCapture logs;
    mediation->ShowAdRW();
    EXPECT_TRUE(logs.ContainsError("RW ad is not ready yet."));
    MaxRewardedLoaded(0.001);
    auto ad = admob->FillRewarded();
    // Callbacks are handled in the next frame, so without this step the filled ad would not yet be
    // known to ShowAdRW.
    Frames(1);
    mediation->ShowAdRW();
    EXPECT_TRUE(logs.Contains("Showing Rw ad."));
    EXPECT_EQ(ad->shows, 1);
    EXPECT_TRUE(control->isShowingAds);
}

// ---------------------------------------------------------------------------
// The game's own time scale and the ads' hold on the clock.

TEST_F(MediationTest, ClockHoldUnderThePauseScreen) {
    struct Case {
        const char* name;
        bool rewardBeforeHidden, rewardAfterHidden;
        float scaleAfter;
    };
    // The reward action leaves the pause screen (time scale 1); without a reward the pause screen stays.
    for (const Case& c : {Case{"reward before hidden", true, false, 1.f}, Case{"reward after hidden", false, true, 1.f},
                          Case{"closed early", false, false, 0.f}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartAds();
        MaxRewardedLoaded(0.01);
        eng::Time::setTimeScale(0);  // pause screen
        control->ShowReward([] { eng::Time::setTimeScale(1); });
        max->rewarded.displayed(kRW, FakeMax::Info(kRW, "REWARDED", 0.01));
        Frames(1);
        EXPECT_EQ(eng::Time::timeScale(), 0.f);
        if (c.rewardBeforeHidden) {
            max->rewarded.receivedReward(kRW, {}, {});
            Frames(1);
            EXPECT_EQ(eng::Time::timeScale(), 0.f);  // still behind the ad
            EXPECT_EQ(eng::Time::ownTimeScale(), 1.f);
        }
        max->rewarded.hidden(kRW, FakeMax::Info(kRW, "REWARDED", 0.01));
        Frames(1);
        if (c.rewardAfterHidden) {
            // Some shows deliver the reward after the ad has closed. The action must still be kept
            // at that point, or the player would lose the reward and stay on the pause screen.
            max->rewarded.receivedReward(kRW, {}, {});
            Frames(1);
        }
        EXPECT_EQ(eng::Time::timeScale(), c.scaleAfter);
        // In the "closed early" row the scale is 0 with or without a leftover hold, so the count
        // is what proves that the ad let go of the clock.
        EXPECT_EQ(eng::Time::holdCount(), 0);
    }
}

// ---------------------------------------------------------------------------
// AdMob interstitial close: destroy after 0.3 s, reload 0.1 s later for the
// highest floor, on real time; the clock and the interval are untouched.

TEST_F(MediationTest, AdmobCloseReloadsOnRealTimeWithTheHighestFloor) {
    StartAds();
    MaxInterLoaded(0.002);
    auto ad = admob->FillInter();
    max->ready.erase(kFA);
    Frames(1);
    manager->lastTime = 4;
    control->ShowFAAds();
    ASSERT_EQ(ad->shows, 1);
    eng::LogCapture logs;
    ad->events.opened();
    ad->events.impressionRecorded();
    ad->events.clicked();
    ad->events.closed();
    eng::Time::setTimeScale(0);  // real time drives the reload, not game time
    Frames(1);
    for (const char* text : {"Interstitial ad full screen content opened.", "Interstitial ad recorded an impression.",
                             "Interstitial ad was clicked.", "Interstitial ad full screen content closed."})
        EXPECT_TRUE(logs.Contains(text)) << text;
    EXPECT_FALSE(control->isShowingAds);
    // The loading flag is raised at the close, before any request exists. A MAX load that arrives
    // during the wait therefore finds a load pending and starts no second one.
    EXPECT_TRUE(mediation->isLoadingFAAdmob);
    Seconds(0.25);
    EXPECT_FALSE(ad->destroyed);
    // The steps add up to 0.25 s, 0.35 s and 0.5 s after the close. They fall on either side of
    // the destroy at 0.3 s and the reload at 0.4 s, so each stage is seen on its own.
    Seconds(0.1);
    EXPECT_TRUE(ad->destroyed);
    EXPECT_EQ(admob->interLoads.size(), 1u);
    Seconds(0.15);
    ASSERT_EQ(admob->interLoads.size(), 2u);
    // The reload has no new MAX price to compare with, so it asks for the highest floor, 5.0,
    // although the first request was for 3.0.
    EXPECT_EQ(admob->interLoads[1].first, "fa-5");
    EXPECT_DOUBLE_EQ(mediation->valueFAAdmob, 5.0);
    EXPECT_EQ(manager->lastTime, 4);
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
}

TEST_F(MediationTest, AdmobEventsOfAReplacedAdAreIgnored) {
    StartAds();
    MaxInterLoaded(0.002);
    auto first = admob->FillInter();
    Frames(1);
    mediation->DestroyFAAdmob();
    MaxInterLoaded(0.002);
    auto second = admob->FillInter();
    Frames(1);
    // Capturing starts after the second ad has loaded, so its own messages do not count. From here
    // on a single line would mean that an event of the first ad was handled.
    eng::LogCapture logs;
    first->events.paid({2500, "USD", svc::AdValue::Precision::Precise});  // a misbehaving SDK
    first->events.closed();
    Frames(1);
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_EQ(mediation->interstitialAd, second);
}

// A show the SDK never answers gives its claim up after a minute of real time.
TEST_F(MediationTest, SilentShowReleasesTheFlagAfterTheTimeout) {
    StartAds();
    MaxInterLoaded(0.002);
    control->ShowFAAds();
    eng::Time::setTimeScale(0);
    eng::LogCapture logs;
    // One second before the limit the claim must still stand, and two seconds later, one past the
    // limit, it must be gone. The time scale is 0 throughout, so only real time can have ended it.
    Seconds(AdmobVsMaxMediationManager::kShowAnswerTimeout - 1);
    EXPECT_TRUE(control->isShowingAds);
    Seconds(2);
    EXPECT_FALSE(control->isShowingAds);
    EXPECT_TRUE(logs.ContainsError("MAX interstitial show got no answer"));
    // A displayed ad is an answer: it stays claimed however long it is up.
    control->ShowFAAds();
    max->inter.displayed(kFA, FakeMax::Info(kFA, "INTER", 0.002));
    Seconds(AdmobVsMaxMediationManager::kShowAnswerTimeout + 5);
    EXPECT_TRUE(control->isShowingAds);
}

// Callbacks delivered on an SDK thread are handled on the main thread, in the next frame.
TEST_F(MediationTest, WorkerCallbacksAreHandledOnTheMainThread) {
    StartAds();
    std::thread([this] {
        max->ready.insert(kFA);
        max->inter.loaded(kFA, FakeMax::Info(kFA, "INTER", 0.002));
        max->inter.revenuePaid(kFA, FakeMax::Info(kFA, "INTER", 0.0123));
    }).join();
    // The thread has finished, yet nothing may have happened: the callbacks are only queued until
    // the main thread runs a frame.
    EXPECT_TRUE(admob->interLoads.empty());
    EXPECT_TRUE(analytics->events.empty());
    Frames(1);
    EXPECT_EQ(admob->interLoads.size(), 1u);
    // Each payment produces two analytics events, so the count is 2 here and 4 after the AdMob
    // payment below.
    EXPECT_EQ(analytics->events.size(), 2u);
    auto ad = admob->FillInter();
    Frames(1);
    std::thread([&] { ad->events.paid({2500, "USD", svc::AdValue::Precision::Precise}); }).join();
    Frames(2);
    EXPECT_EQ(analytics->events.size(), 4u);
}

// ---------------------------------------------------------------------------
// Revenue reports.

double ValueOf(const RecordingAnalytics::Event& e, const std::string& name, std::string* text = nullptr) {
    for (const auto& p : e.params)
        if (p.name == name) {
            if (auto* d = std::get_if<double>(&p.value)) return *d;
            if (text) *text = std::get<std::string>(p.value);
            return 0;
        }
    ADD_FAILURE() << "no parameter " << name;
    return 0;
}

TEST_F(MediationTest, RevenueReportsOfBothSdks) {
    StartAds();
    max->inter.revenuePaid(kFA, FakeMax::Info(kFA, "INTER", 0.0123));
    Frames(1);
    ASSERT_EQ(analytics->events.size(), 2u);
    EXPECT_EQ(analytics->events[0].name, "ad_impression");
    EXPECT_EQ(analytics->events[1].name, "super_impression_ads");
    std::vector<std::string> names;
    for (const auto& p : analytics->events[0].params) names.push_back(p.name);
    // The order is compared as well as the names, so moving a parameter in the report breaks the
    // test.
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_unit_name", "ad_format", "value", "currency",
                                               "ad_source"}));
    std::string platform, source;
    ValueOf(analytics->events[0], "ad_platform", &platform);
    ValueOf(analytics->events[0], "ad_source", &source);
    EXPECT_EQ(platform, "applovin_max_sdk");
    EXPECT_EQ(source, "SimNet");
    EXPECT_DOUBLE_EQ(ValueOf(analytics->events[1], "value"), 0.0123);
    EXPECT_EQ(adjust->calls, (std::vector<std::string>{"Revenue:applovin_max_sdk:0.012300:USD", "Event:qv2hnt:0.012300:USD"}));

    analytics->events.clear();
    MaxInterLoaded(0.002);
    auto ad = admob->FillInter();
    Frames(1);
    ad->events.paid({2500, "USD", svc::AdValue::Precision::Precise});
    Frames(1);
    ASSERT_EQ(analytics->events.size(), 2u);
    // AdMob gives amounts in millionths of the currency unit: 2500 / 1,000,000 = 0.0025. MAX
    // amounts are passed on as they come.
    EXPECT_DOUBLE_EQ(ValueOf(analytics->events[0], "value"), 0.0025);
    ValueOf(analytics->events[0], "ad_platform", &platform);
    // Starts as "?" so that the empty string expected below can only come from the report itself.
    std::string unit = "?";
    ValueOf(analytics->events[0], "ad_unit_name", &unit);
    EXPECT_EQ(platform, "admob_sdk");
    EXPECT_EQ(unit, "");
}

TEST_F(MediationTest, RevenueNotReportedBeforeAnalyticsOrWhenUnusable) {
    StartAds();
    // A payment that arrives before analytics is ready is dropped and not stored. The flag is
    // turned on afterwards, and the later checks still find no event from it.
    rcc->isFirebaseInitialized = false;
    max->inter.revenuePaid(kFA, FakeMax::Info(kFA, "INTER", 0.01));
    Frames(1);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(adjust->calls.empty());
    rcc->isFirebaseInitialized = true;
    eng::LogCapture logs;
    // NaN, infinity and a negative amount each have to be refused before either service is called.
    // A plain test for "less than zero" would catch only the last of them.
    for (double bad : {kNaN, std::numeric_limits<double>::infinity(), -0.5})
        max->inter.revenuePaid(kFA, FakeMax::Info(kFA, "INTER", bad));
    Frames(1);
    EXPECT_TRUE(analytics->events.empty());
    EXPECT_TRUE(adjust->calls.empty());
    EXPECT_TRUE(logs.ContainsError("not a usable amount"));
}

}  // namespace
}  // namespace pp::adstest
