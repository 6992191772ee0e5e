/*
 * Drives the simulated ad SDK directly through a test host instead of a world and hub, and checks
 * what it delivers for loads, shows, rewards, banners and consent. A test adjusts the scenario,
 * lets the rig build the SDK from it, then alternates SDK calls with host.Run, which moves time on
 * and delivers what has come due. Results are read from two places: the rig's vectors, filled by
 * the listeners, and the host's records, which Since reduces to short lists of callback names.
 * Calls that should succeed need a finished init, so most tests call Init first, and nothing
 * arrives unless the host runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "services/sim/SimMax.h"
#include "tests/services/SimAdTestHost.h"

using namespace svc;
using namespace svc::sim;
using svc::sim::test::Show;
using svc::sim::test::Step;
using svc::sim::test::TestAdHost;

namespace {

// This id goes to the interstitial calls, the next to the rewarded ones and the last to the banner
// ones. They stay distinct so that each gets its own UnitSpec.
const std::string kFA = "0000000000000001";
const std::string kRW = "0000000000000002";
const std::string kBN = "0000000000000003";

// A unit of its own, starting from the SDK's defaults (as the scenario reader merges them).
UnitSpec& U(Scenario& s, const std::string& id) { return s.max.units.try_emplace(id, s.max.defaults).first->second; }

// Host + SDK with the game's listeners recording what reaches the game.
struct MaxRig {
    // Declared before max, which is built on it: members are destroyed in reverse order, so the
    // SDK goes first.
    TestAdHost host;
    std::unique_ptr<SimMax> max;
    std::vector<AdInfo> loaded;
    std::vector<ErrorInfo> failures;  // load and display failures
    // One entry per reward callback, so its size is also the number of rewards the game received.
    std::vector<std::thread::id> rewardThreads;
    std::vector<std::thread::id> loadedThreads;
    // Guards the vectors while callbacks run, possibly on a worker. Tests read them unlocked,
    // after Run has returned.
    std::mutex mu;

    // The order matters: the rig's defaults first, then the test's changes on top, and only then
    // the SDK. A unit created in setup therefore starts with the 0.002 revenue unless the test
    // replaces it.
    explicit MaxRig(std::function<void(Scenario&)> setup = {}) {
        host.sc.max.init.latencyMs = 300;
        host.sc.max.defaults.revenue = {RevenueSpec::Kind::Fixed, {0.002}};
        // Some cases pass no setup, and calling an empty std::function would throw.
        if (setup) setup(host.sc);
        max = std::make_unique<SimMax>(host);
        MaxAdListener l;
        l.loaded = [this](const std::string&, const AdInfo& i) {
            std::lock_guard g(mu);
            loaded.push_back(i);
            loadedThreads.push_back(std::this_thread::get_id());
        };
        l.loadFailed = [this](const std::string&, const ErrorInfo& e) {
            std::lock_guard g(mu);
            failures.push_back(e);
        };
        l.displayFailed = [this](const std::string&, const ErrorInfo& e, const AdInfo&) {
            std::lock_guard g(mu);
            failures.push_back(e);
        };
        // These events need no vector because tests check them through the host's records.
        l.displayed = l.hidden = l.revenuePaid = l.clicked = [](const std::string&, const AdInfo&) {};
        l.receivedReward = [this](const std::string&, const Reward&, const AdInfo&) {
            std::lock_guard g(mu);
            rewardThreads.push_back(std::this_thread::get_id());
        };
        // The same handlers serve all four formats, so the vectors mix them. A test that needs to
        // know the format looks at the record's op instead.
        max->SetInterstitialListener(l);
        max->SetRewardedListener(l);
        max->SetAppOpenListener(l);
        max->SetBannerListener(l);
    }
    // 350 ms outlasts the 300 ms init latency set in the constructor. A test that raises that
    // latency cannot rely on this.
    void Init() {
        max->InitializeSdk();
        host.Run(0.35);
    }
    // Callbacks (with lifecycle notices) from record `from` on, failures with their code.
    std::vector<std::string> Since(size_t from) const {
        std::vector<std::string> out;
        // Callers take records.size() before the step they care about and pass it as from, which
        // leaves out earlier events such as the load.
        for (size_t i = from; i < host.records.size(); ++i) {
            const auto& r = host.records[i];
            // Calls and other notes are skipped, and so is a record without a kind.
            if (r.value("kind", "") != "cb") continue;
            std::string op = r["op"];
            // A failed load for lack of an ad becomes "InterstitialLoadFailed:NoFill", so one
            // string comparison checks both event and reason.
            if (r.contains("error")) op += ":" + r["error"]["code"].get<std::string>();
            out.push_back(op);
        }
        return out;
    }
};

// A script entry has the form outcome, or outcome@milliseconds. "fail:NetworkError@300" fails with
// that code after 300 ms, while "fill" takes the default latency of 500 ms, which is why other
// tests run 0.6 s after a load.
TEST(SimMaxLoads, ScriptEntriesDecideOutcomeAndLatency) {
    struct Case {
        const char* entry;
        const char* outcome;  // as recorded with the load call
        const char* op;       // "" : no callback at all
        int latencyMs;
    };
    const Case cases[] = {
        {"fill", "fill", "InterstitialLoaded", 500},
        {"fill@1200", "fill", "InterstitialLoaded", 1200},
        {"fail:NoFill", "fail:NoFill", "InterstitialLoadFailed:NoFill", 500},
        {"fail:NetworkError@300", "fail:NetworkError", "InterstitialLoadFailed:NetworkError", 300},
        {"never", "never", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        MaxRig rig([&](Scenario& s) { U(s, kFA).script = {Step(c.entry)}; });
        rig.Init();
        const double t0 = rig.host.now();
        const size_t from = rig.host.records.size();
        rig.max->LoadInterstitial(kFA);
        EXPECT_EQ(rig.host.Find("LoadInterstitial").back()["outcome"], c.outcome);
        // Well past the slowest entry of 1200 ms, so a late or second callback would show up too.
        rig.host.Run(5);
        const auto cbs = rig.Since(from);
        // A load that never answers keeps the unit in its loading state: it is not ready, and
        // another load is only noted as redundant.
        if (*c.op == '\0') {
            EXPECT_TRUE(cbs.empty());
            EXPECT_FALSE(rig.max->IsInterstitialReady(kFA));
            rig.max->LoadInterstitial(kFA);  // still loading: nothing new starts
            EXPECT_EQ(rig.host.Find("redundant_load").size(), 1u);
            continue;
        }
        ASSERT_EQ(cbs, std::vector<std::string>{c.op});
        // Cuts the code off again, since records are found by the bare op:
        // "InterstitialLoadFailed:NoFill" becomes "InterstitialLoadFailed".
        const double t = rig.host.Find(std::string(c.op).substr(0, std::string(c.op).find(':'))).back()["t"];
        // Deliveries happen only when the host pumps, so an arrival may be up to one frame off the
        // exact latency.
        EXPECT_NEAR(t - t0, c.latencyMs / 1000.0, TestAdHost::kFrame);
        EXPECT_EQ(rig.max->IsInterstitialReady(kFA), std::string(c.op) == "InterstitialLoaded");
    }
}

// Four loads walk down the order of precedence: the enqueued step, then the script's single entry,
// then the fill rate, which at 0 gives NoFill for good.
TEST(SimMaxLoads, EnqueuedThenScriptThenFillRateWithLatencyList) {
    MaxRig rig([](Scenario& s) {
        UnitSpec& u = U(s, kFA);
        u.script = {Step("fail:NoNetwork")};
        u.fillRate = 0;
        // The list is used one value per load, and the last one repeats. The enqueued step carries
        // its own 100 ms and uses up no value, so the script entry gets 200 and both later loads
        // 400.
        u.loadLatencyMs = {200, 400};
    });
    rig.Init();
    // Enqueued after the unit's script was set, yet it is used before it.
    rig.max->EnqueueLoad(kFA, Step("fail:NetworkTimeout@100"));
    std::vector<std::pair<std::string, double>> got;
    for (int i = 0; i < 4; ++i) {
        const double t0 = rig.host.now();
        const size_t n = rig.failures.size();
        rig.max->LoadInterstitial(kFA);
        rig.host.Run(1);
        ASSERT_EQ(rig.failures.size(), n + 1);
        const double t = rig.host.Find("InterstitialLoadFailed").back()["t"];
        // Rounding to tenths absorbs the frame grid: an arrival after 0.21 s counts as 0.2.
        got.emplace_back(std::string(Name(rig.failures.back().code)), std::round((t - t0) * 10) / 10);
    }
    const std::vector<std::pair<std::string, double>> want = {
        {"NetworkTimeout", 0.1}, {"NoNetwork", 0.2}, {"NoFill", 0.4}, {"NoFill", 0.4}};
    EXPECT_EQ(got, want);
}

// With an init that never completes, the load still gets an answer, a failure, while the start
// callback stays silent for the whole 30 s.
TEST(SimMaxLoads, BeforeInitFailsUnspecifiedAndInitNeverWithholdsStart) {
    MaxRig rig([](Scenario& s) { s.max.init.never = true; });
    bool started = false;
    rig.max->SetSdkInitializedCallback([&](const SdkConfiguration&) { started = true; });
    rig.max->InitializeSdk();
    rig.max->LoadRewardedAd(kRW);
    rig.host.Run(30);
    EXPECT_FALSE(started);
    EXPECT_FALSE(rig.max->initialized());
    EXPECT_EQ(rig.Since(0), std::vector<std::string>{"RewardedLoadFailed:Unspecified"});
    // The early load is also noted on its own, apart from the failure callback.
    EXPECT_EQ(rig.host.Find("before_init").size(), 1u);
}

TEST(SimMaxLoads, InitReportsGeographyOnceAndTheCallbackThread) {
    for (const bool worker : {false, true}) {
        SCOPED_TRACE(worker ? "worker" : "main");
        MaxRig rig([&](Scenario& s) {
            s.max.init.geography = "Gdpr";
            s.max.callbacksOnWorker = worker;
        });
        std::thread::id ran;
        ConsentGeography geo = ConsentGeography::Unknown;
        rig.max->SetSdkInitializedCallback([&](const SdkConfiguration& c) {
            geo = c.consentFlowUserGeography;
            ran = std::this_thread::get_id();
        });
        rig.max->InitializeSdk();
        // The repeated call must not lead to a second callback, which the single SdkInitialized
        // record below confirms.
        rig.max->InitializeSdk();
        // 250 ms is short of the rig's 300 ms init latency, and the next 100 ms carry it past.
        rig.host.Run(0.25);
        EXPECT_FALSE(rig.max->initialized());
        rig.host.Run(0.1);
        ASSERT_EQ(rig.host.Find("SdkInitialized").size(), 1u);
        EXPECT_EQ(geo, ConsentGeography::Gdpr);
        EXPECT_EQ(rig.host.Find("SdkInitialized")[0]["thread"], worker ? "worker" : "main");
        // Compares two truths: the callback ran off the main thread exactly when the scenario asks
        // for a worker.
        EXPECT_EQ(ran != rig.host.mainThread, worker);  // really on another thread, done before the pump returned

        rig.max->LoadInterstitial(kFA);
        rig.host.Run(0.6);
        ASSERT_EQ(rig.loadedThreads.size(), 1u);
        EXPECT_EQ(rig.loadedThreads[0] != rig.host.mainThread, worker);
    }
}

// A fixed value repeats for each load. A list hands out one value per load and then stays on its
// last, so {0.002, 0.01} gives 0.002, 0.01, 0.01.
TEST(SimMaxLoads, RevenueForms) {
    struct Case {
        const char* name;
        RevenueSpec spec;
        std::vector<double> want;  // NaN compares by isnan
        // JSON numbers cannot express NaN or infinity, so the record holds them as text, while the
        // AdInfo given to the game keeps the real double.
        const char* recorded;      // the first value as written in the record ("" : a number)
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"fixed", {RevenueSpec::Kind::Fixed, {0.002}}, {0.002, 0.002, 0.002}, ""},
        {"list", {RevenueSpec::Kind::List, {0.002, 0.01}}, {0.002, 0.01, 0.01}, ""},
        {"NaN", {RevenueSpec::Kind::Fixed, {std::nan("")}}, {std::nan(""), std::nan(""), std::nan("")}, "NaN"},
        {"Inf", {RevenueSpec::Kind::Fixed, {inf}}, {inf, inf, inf}, "Inf"},
        {"-Inf", {RevenueSpec::Kind::Fixed, {-inf}}, {-inf, -inf, -inf}, "-Inf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaxRig rig([&](Scenario& s) { U(s, kFA).revenue = c.spec; });
        rig.Init();
        // A shown ad is used up, so each value needs its own round of load, show and close.
        // Without the close, the next show would be refused as already showing.
        for (int i = 0; i < 3; ++i) {
            rig.max->LoadInterstitial(kFA);
            rig.host.Run(0.6);
            rig.max->ShowInterstitial(kFA);
            rig.host.Run(0.1);
            ASSERT_TRUE(rig.max->CloseFullscreen(false));
            rig.host.Run(0.1);
        }
        ASSERT_EQ(rig.loaded.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // NaN is unequal even to itself, so it needs its own check. Infinities compare as
            // usual.
            if (std::isnan(c.want[i]))
                EXPECT_TRUE(std::isnan(rig.loaded[i].revenue));
            else
                EXPECT_EQ(rig.loaded[i].revenue, c.want[i]);
        }
        const nlohmann::json info = rig.host.Find("InterstitialLoaded").at(0)["info"];
        if (*c.recorded)
            EXPECT_EQ(info["revenue"], c.recorded);
        else
            EXPECT_TRUE(info["revenue"].is_number());
        EXPECT_EQ(info["format"], "INTER");
        EXPECT_EQ(info["network"], "SimNet");
    }
}

TEST(SimMaxLoads, RangeRevenueIsDrawnFromTheUnitsGeneratorReproducibly) {
    auto draws = [](uint64_t seed) {
        MaxRig rig([&](Scenario& s) {
            s.seed = seed;
            // A default spec draws from a range and here replaces the rig's fixed 0.002, which
            // would make all draws equal.
            U(s, kFA).revenue = RevenueSpec{};  // {min 0.001, max 0.02}
        });
        rig.Init();
        for (int i = 0; i < 4; ++i) {
            rig.max->LoadInterstitial(kFA);
            rig.host.Run(0.6);
            rig.max->ShowInterstitial(kFA);
            rig.host.Run(0.1);
            rig.max->CloseFullscreen(false);
            rig.host.Run(0.1);
        }
        std::vector<double> v;
        for (const AdInfo& i : rig.loaded) v.push_back(i.revenue);
        return v;
    };
    const auto a = draws(7);
    // The count comes first because comparing two empty lists would prove nothing about the
    // generator.
    ASSERT_EQ(a.size(), 4u);
    for (double r : a) {
        EXPECT_GE(r, 0.001);
        // The upper bound is exclusive, the lower one inclusive.
        EXPECT_LT(r, 0.02);
    }
    EXPECT_EQ(a, draws(7));
    // A different seed has to change the draws, or the equality above could come from a constant.
    EXPECT_NE(a, draws(8));
}

// Each case checks the callbacks, whether a panel was up, and whether the ad is still ready
// afterwards. A failed or silent show uses up the loaded ad just as a successful one does, so
// readyAfter is false throughout.
TEST(SimMaxShows, OutcomesInOrder) {
    struct Case {
        const char* name;
        std::function<void(Scenario&)> setup;
        bool load;
        std::vector<std::string> want;  // callbacks from the show call on, after a close when one is up
        bool panel;
        bool readyAfter;
    };
    const Case cases[] = {
        {"not ready", {}, false, {"InterstitialDisplayFailed:FullscreenAdNotReady"}, false, false},
        {"script fail", [](Scenario& s) { U(s, kFA).showScript = {Show("fail:NetworkError")}; }, true,
         {"InterstitialDisplayFailed:NetworkError"}, false, false},
        {"silent", [](Scenario& s) { U(s, kFA).showScript = {Show("silent")}; }, true, {}, false, false},
        {"ok", {}, true,
         {"background", "InterstitialDisplayed", "InterstitialRevenuePaid", "InterstitialHidden", "foreground"},
         true, false},
        {"ok, app kept in front", [](Scenario& s) { s.lifecycle.fullscreenBackgroundsApp = false; }, true,
         {"InterstitialDisplayed", "InterstitialRevenuePaid", "InterstitialHidden"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaxRig rig(c.setup);
        rig.Init();
        if (c.load) {
            rig.max->LoadInterstitial(kFA);
            rig.host.Run(0.6);
        }
        // Taken after the load, so its callback does not appear in the expected list.
        const size_t from = rig.host.records.size();
        rig.max->ShowInterstitial(kFA);
        rig.host.Run(10);
        EXPECT_EQ(rig.host.screen.fullscreenShown(), c.panel);
        // Called in every case. Where no panel came up there is nothing to close, and the list
        // must not grow.
        rig.max->CloseFullscreen(true);
        rig.host.Run(0.1);
        EXPECT_EQ(rig.Since(from), c.want);
        EXPECT_EQ(rig.max->IsInterstitialReady(kFA), c.readyAfter);
        EXPECT_FALSE(rig.host.screen.fullscreenShown());
    }
}

// The rule is either a failure to report or "stack", which puts the second ad over the first.
TEST(SimMaxShows, ConcurrentShowFailsUnlessStacked) {
    for (const char* rule : {"fail:FullscreenAdAlreadyShowing", "stack"}) {
        SCOPED_TRACE(rule);
        MaxRig rig([&](Scenario& s) { s.max.concurrent = rule; });
        rig.Init();
        rig.max->LoadInterstitial(kFA);
        rig.max->LoadRewardedAd(kRW);
        rig.host.Run(0.6);
        rig.max->ShowInterstitial(kFA);
        rig.host.Run(0.2);
        const size_t from = rig.host.records.size();
        rig.max->ShowRewardedAd(kRW);
        rig.host.Run(0.2);
        const bool stack = std::string(rule) == "stack";
        const std::vector<std::string> want =
            stack ? std::vector<std::string>{"RewardedDisplayed", "RewardedRevenuePaid"}  // the app is in the background already
                  : std::vector<std::string>{"RewardedDisplayFailed:FullscreenAdAlreadyShowing"};
        // The stacked case expects no second background notice, as notices mark changes of state
        // only.
        EXPECT_EQ(rig.Since(from), want);
        EXPECT_EQ(rig.max->IsRewardedAdReady(kRW), !stack);  // a refused show leaves the ad ready
        // A refused show must not add a panel.
        EXPECT_EQ(rig.host.screen.fullscreens.size(), stack ? 2u : 1u);
    }
}

TEST(SimMaxShows, CloseOrderPutsEachStepOnItsOwnPump) {
    for (const bool hiddenFirst : {true, false}) {
        SCOPED_TRACE(hiddenFirst ? "hidden_then_foreground" : "foreground_then_hidden");
        MaxRig rig([&](Scenario& s) { s.lifecycle.hiddenThenForeground = hiddenFirst; });
        rig.Init();
        rig.max->LoadInterstitial(kFA);
        rig.host.Run(0.6);
        rig.max->ShowInterstitial(kFA);
        rig.host.Run(1);
        const size_t from = rig.host.records.size();
        // The panel goes down within the press itself, as the next check shows, but the callbacks
        // wait for later pumps.
        rig.host.screen.PressClose(false);  // the player's X
        EXPECT_FALSE(rig.host.screen.fullscreenShown());
        rig.host.Run(0.1);
        const std::vector<std::string> want = hiddenFirst
                                                  ? std::vector<std::string>{"InterstitialHidden", "foreground"}
                                                  : std::vector<std::string>{"foreground", "InterstitialHidden"};
        EXPECT_EQ(rig.Since(from), want);
        // Strictly earlier, not merely first in the list: both events in one pump would share a
        // time and fail here.
        EXPECT_LT(rig.host.Find(want[0]).back()["t"].get<double>(), rig.host.Find(want[1]).back()["t"].get<double>());
        // The background notice came 30 ms after the show call, before displayed at 50 ms.
        EXPECT_LT(rig.host.Find("background")[0]["t"].get<double>(),
                  rig.host.Find("InterstitialDisplayed")[0]["t"].get<double>());
    }
}

// Every case watches for 2 s and then closes, so a reward due after 1 s is earned by time, while
// one due after 5 s depends on the close's watched flag.
TEST(SimMaxRewards, WhenCountThreadAndOrder) {
    using W = RewardSpec::When;
    struct Case {
        const char* name;
        W when;
        int afterMs;
        int count;
        bool worker;
        bool before;
        bool watched;  // the close's watched flag, at 2 s of watching
        std::vector<std::string> want;  // after RewardedRevenuePaid
    };
    const std::string R = "RewardedReceivedReward", H = "RewardedHidden", F = "foreground";
    // With before false, a reward is held back until after hidden even if its time passed during
    // the ad, as in the second case. With before true, the first case gets both of its rewards
    // ahead of hidden. Foreground comes last in all cases, under the default close order.
    const Case cases[] = {
        {"after 1 s, twice, main, before", W::AfterMs, 1000, 2, false, true, true, {R, R, H, F}},
        {"after 1 s, worker, after hidden", W::AfterMs, 1000, 1, true, false, true, {H, R, F}},
        {"after 5 s, closed at 2 s", W::AfterMs, 5000, 1, false, true, false, {H, F}},
        {"after 5 s, closed watched", W::AfterMs, 5000, 1, true, true, true, {R, H, F}},
        {"on close, before", W::OnClose, 0, 1, false, true, true, {R, H, F}},
        {"on close, worker, after, twice", W::OnClose, 0, 2, true, false, true, {H, R, R, F}},
        {"on close, not watched", W::OnClose, 0, 1, false, true, false, {H, F}},
        {"never", W::Never, 0, 1, false, true, true, {H, F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaxRig rig([&](Scenario& s) {
            // A reference into the unit's spec, so these assignments change the scenario the SDK
            // is built from.
            RewardSpec& r = U(s, kRW).reward;
            r.when = c.when;
            r.afterMs = c.afterMs;
            r.count = c.count;
            r.onWorker = c.worker;
            r.beforeHidden = c.before;
        });
        rig.Init();
        rig.max->LoadRewardedAd(kRW);
        rig.host.Run(0.6);
        const size_t from = rig.host.records.size();
        rig.max->ShowRewardedAd(kRW);
        rig.host.Run(2);
        rig.max->CloseFullscreen(c.watched);
        rig.host.Run(0.2);
        auto got = rig.Since(from);
        // The slices below use begin() + 3, which needs at least three entries.
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 3),
                  (std::vector<std::string>{"background", "RewardedDisplayed", "RewardedRevenuePaid"}));
        EXPECT_EQ(std::vector<std::string>(got.begin() + 3, got.end()), c.want);
        // The thread is checked twice: as the record states it, and from the id the listener
        // actually ran on.
        for (const auto& r : rig.host.Find(R)) EXPECT_EQ(r["thread"], c.worker ? "worker" : "main");
        for (const auto& id : rig.rewardThreads) EXPECT_EQ(id != rig.host.mainThread, c.worker);
    }
}

TEST(SimMaxPresenter, TestAdViewCountdownAndClosing) {
    MaxRig rig([](Scenario& s) {
        // The second call for the same unit finds the existing spec and adds to it, so both
        // settings hold.
        U(s, kRW).closeButtonAfterMs = 2000;
        U(s, kRW).network = "SimNet2";
        U(s, kFA).closeAfterMs = 3000;
    });
    rig.Init();
    rig.max->LoadRewardedAd(kRW);
    rig.max->LoadInterstitial(kFA);
    rig.host.Run(0.6);

    rig.max->ShowRewardedAd(kRW);
    // The reward is due after 5 s by default. The extra 0.2 s covers the short delay between the
    // show call and the panel.
    rig.host.Run(5.2);
    auto& panel = rig.host.screen.fullscreens.at(0);
    EXPECT_EQ(panel.view.source, "MAX");
    EXPECT_EQ(panel.view.format, "Rewarded");
    EXPECT_EQ(panel.view.unit, kRW);
    EXPECT_EQ(panel.view.network, "SimNet2");
    EXPECT_DOUBLE_EQ(panel.view.revenue, 0.002);
    EXPECT_FLOAT_EQ(panel.view.closeButtonAfterSeconds, 2.f);
    EXPECT_FLOAT_EQ(panel.view.rewardAfterSeconds, 5.f);
    // One update per whole second left. At the end there is no 0, and rewardEarned reports it
    // instead.
    EXPECT_EQ(panel.progress, (std::vector<float>{4, 3, 2, 1}));
    EXPECT_TRUE(panel.rewardEarned);
    rig.host.screen.PressClose(true);
    rig.host.Run(0.1);
    EXPECT_EQ(rig.host.Find("RewardedHidden").size(), 1u);
    EXPECT_EQ(rig.rewardThreads.size(), 1u);  // at the 5 s mark, not again on close

    // The SDK closes an ad with close_after_ms itself and takes the panel down.
    rig.max->ShowInterstitial(kFA);
    // Just before and just after the 3 s limit: still open at 2.9 s, closed by 3.2 s. The first
    // panel stays in the list after closing, so this one has index 1.
    rig.host.Run(2.9);
    EXPECT_TRUE(rig.host.screen.fullscreens.at(1).open);
    rig.host.Run(0.3);
    EXPECT_FALSE(rig.host.screen.fullscreens.at(1).open);
    EXPECT_EQ(rig.host.Find("InterstitialHidden").size(), 1u);
    EXPECT_FALSE(rig.max->CloseFullscreen(true));  // nothing up any more
}

TEST(SimMaxBanner, LoadShowRefreshRevenueAndUncreated) {
    for (const bool fill : {true, false}) {
        SCOPED_TRACE(fill ? "fill" : "no fill");
        MaxRig rig([&](Scenario& s) {
            s.max.banner.fill = fill;
            s.max.banner.revenue = {RevenueSpec::Kind::List, {0.0001, 0.0002}};
        });
        rig.Init();
        const size_t from = rig.host.records.size();
        // Noted as an error on its own. It must not create the banner as a side effect, so nothing
        // is drawn for it.
        rig.max->ShowBanner(kBN);  // never created
        EXPECT_EQ(rig.host.Find("show_uncreated").size(), 1u);
        rig.max->CreateBanner(kBN, BannerPosition::BottomCenter);
        rig.max->SetBannerExtraParameter(kBN, "adaptive_baner", "true");
        rig.max->ShowBanner(kBN);
        // Covers the first load, and the 30 s after it cover exactly one refresh. A banner that
        // did not fill is tried again on the same rhythm, hence two failures.
        rig.host.Run(0.6);
        rig.host.Run(30);
        std::vector<std::string> want = fill ? std::vector<std::string>{"BannerLoaded", "BannerRevenuePaid",
                                                                         "BannerLoaded", "BannerRevenuePaid"}
                                             : std::vector<std::string>{"BannerLoadFailed:NoFill",
                                                                        "BannerLoadFailed:NoFill"};
        EXPECT_EQ(rig.Since(from), want);
        const auto param = rig.host.Find("SetBannerExtraParameter").at(0);
        // The key is recorded letter for letter as the game passed it.
        EXPECT_EQ(param["key"], "adaptive_baner");
        EXPECT_EQ(param["value"], "true");
        ASSERT_EQ(rig.host.screen.banners.size(), fill ? 1u : 0u);  // drawn once, never for the uncreated call
        EXPECT_EQ(rig.max->bannerShown(kBN), fill);
        // The remaining checks index the drawn banner and its revenue records, which exist only
        // with a fill.
        if (!fill) continue;
        EXPECT_EQ(rig.host.screen.banners[0].unit, kBN);
        const auto paid = rig.host.Find("BannerRevenuePaid");
        // The list moves on with each refresh: the first load takes 0.0001, the second 0.0002.
        EXPECT_EQ(paid[0]["info"]["revenue"], 0.0001);
        EXPECT_EQ(paid[1]["info"]["revenue"], 0.0002);
        EXPECT_NEAR(paid[1]["t"].get<double>() - paid[0]["t"].get<double>(), 30.0, TestAdHost::kFrame);
        rig.host.screen.bannerClick();
        EXPECT_EQ(rig.host.Find("BannerClicked").size(), 1u);
    }
}

// The flow runs without Init, so it does not depend on the SDK having started.
TEST(SimMaxConsent, AnswersAutomaticallyOrWaitsForThePlayer) {
    struct Case {
        const char* answer;
        bool autoAnswered;
        bool accepted;
    };
    for (const Case c : {Case{"accept", true, true}, Case{"reject", true, false}, Case{"player", false, false}}) {
        SCOPED_TRACE(c.answer);
        MaxRig rig([&](Scenario& s) { s.max.consentAnswer = c.answer; });
        int done = 0;
        // Starts with a text so that finding no error afterwards proves the callback cleared it,
        // not that it was empty all along.
        std::optional<std::string> error = "unset";
        rig.max->ShowCmpForExistingUser([&](const std::optional<std::string>& e) {
            ++done;
            error = e;
        });
        rig.host.Run(1);
        EXPECT_EQ(done, c.autoAnswered ? 1 : 0);
        EXPECT_EQ(static_cast<bool>(rig.host.screen.consent), !c.autoAnswered);  // the dialog only for the player
        // Stands in for the player's refusal, which completes the flow at once, without another
        // run.
        if (!c.autoAnswered) rig.host.screen.consent(false);
        ASSERT_EQ(done, 1);
        // Declining is a valid answer and not an error, and only the record tells the two apart.
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(rig.host.Find("CmpCompleted").at(0)["accepted"], c.accepted);
        EXPECT_FALSE(rig.max->AnswerConsent(true));  // nothing open any more
    }
}

}  // namespace
