/*
 * Steps a simulated AdMob frame by frame and checks what a game would receive from it: load
 * completions, show events, rewards, and refusals for used, expired, destroyed or competing ads.
 * Each test builds a rig whose setup edits the scenario before the simulators are constructed,
 * then loads an ad, attaches an event log and runs the host for a chosen time. Scheduled work
 * happens only while the host is stepped, so each expectation depends on the time run before it.
 * The AdMob and MAX simulators share one host, and with it the clock, the records and the screen,
 * which is how one can block the other. Callbacks may arrive on worker threads, so the log takes a
 * lock.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "services/sim/SimAdMob.h"
#include "services/sim/SimMax.h"
#include "tests/services/SimAdTestHost.h"

using namespace svc;
using namespace svc::sim;
using svc::sim::test::Show;
using svc::sim::test::Step;
using svc::sim::test::TestAdHost;

namespace {

const std::string kFloor = "ca-app-pub-0000000000000000/0000000001";
const std::string kRwFloor = "ca-app-pub-0000000000000000/0000000002";

// The first call for an id copies the AdMob defaults into a new entry; later calls return that
// same entry with its edits kept. Changes made to the defaults afterwards do not reach it.
UnitSpec& U(Scenario& s, const std::string& id) { return s.admob.units.try_emplace(id, s.admob.defaults).first->second; }

// What reached the game from one ad's events.
struct EventLog {
    // Guards the two vectors, because callbacks may come from worker threads. The tests read them
    // without the lock once Run has returned, when the host has already joined those threads.
    std::mutex mu;
    std::vector<std::string> events;
    std::vector<std::thread::id> rewardThreads;
    AdValue paid;
    AdError failed;
    void Add(const std::string& e) {
        std::lock_guard g(mu);
        events.push_back(e);
    }
    // The lambdas capture this, so the log must stay alive and in place for as long as the ad can
    // still raise events.
    FullScreenContentEvents Events() {
        FullScreenContentEvents ev;
        ev.paid = [this](const AdValue& v) {
            // The value is stored before the name is added, so a "paid" entry in events means that
            // paid is filled in.
            paid = v;
            Add("paid");
        };
        ev.impressionRecorded = [this] { Add("impression"); };
        ev.clicked = [this] { Add("clicked"); };
        ev.opened = [this] { Add("opened"); };
        ev.closed = [this] { Add("closed"); };
        ev.failed = [this](const AdError& e) {
            failed = e;
            Add("failed");
        };
        return ev;
    }
    std::function<void(const AdReward&)> OnReward() {
        return [this](const AdReward&) {
            {
                // The inner scope releases the mutex before Add locks it again; std::mutex is not
                // recursive, so holding it across that call would deadlock.
                std::lock_guard g(mu);
                rewardThreads.push_back(std::this_thread::get_id());
            }
            Add("reward");
        };
    }
};

struct AdMobRig {
    // Declared before the simulators, so it is constructed first and destroyed last; both are
    // built on a reference to it.
    TestAdHost host;
    std::unique_ptr<SimAdMob> admob;
    std::unique_ptr<SimMax> max;

    // The setup runs after the rig's own values, so it can override them, and before the
    // simulators exist, so they see the finished scenario from their construction on.
    explicit AdMobRig(std::function<void(Scenario&)> setup = {}) {
        host.sc.admob.init.latencyMs = 200;
        host.sc.admob.callbacksOnWorker = true;
        host.sc.max.defaults.revenue = {RevenueSpec::Kind::Fixed, {0.002}};
        if (setup) setup(host.sc);
        admob = std::make_unique<SimAdMob>(host);
        max = std::make_unique<SimMax>(host);
    }

    // Runs 36 frames (0.6 s), enough for the default 500 ms load, and returns null if no ad came.
    // The completion writes to a local variable, so it has to arrive within that time. No
    // Initialize call is needed before loading.
    std::shared_ptr<IInterstitialAd> LoadInterstitial(const std::string& unit = kFloor) {
        std::shared_ptr<IInterstitialAd> got;
        admob->LoadInterstitial(unit, [&](std::shared_ptr<IInterstitialAd> ad, std::optional<LoadAdError>) { got = ad; });
        host.Run(0.6);
        return got;
    }
};

TEST(SimAdMobLoads, ScriptEntriesGiveAdNullOrError) {
    struct Case {
        const char* entry;
        bool completes;
        bool ad;
        std::optional<AdError> error;
        int latencyMs;
    };
    // Entries without @ms take 500 ms. A bare "error" reports the unit's own code and message, 9
    // here, while "fail:NetworkError" takes both from the named code and ignores the unit's.
    // "null_ad" completes with neither an ad nor an error.
    const Case cases[] = {
        {"fill", true, true, std::nullopt, 500},
        {"fill@1200", true, true, std::nullopt, 1200},
        {"null_ad", true, false, std::nullopt, 500},
        {"error", true, false, AdError{9, "Sim says no."}, 500},  // the unit's error
        {"fail:NetworkError@300", true, false, AdError{2, "Network error."}, 300},
        {"never", false, false, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A new rig for each case restarts the clock, the script and the records.
        AdMobRig rig([&](Scenario& s) {
            UnitSpec& u = U(s, kFloor);
            u.script = {Step(c.entry)};
            u.errorCode = 9;
            u.errorMessage = "Sim says no.";
        });
        int completions = 0;
        std::shared_ptr<IInterstitialAd> ad;
        std::optional<LoadAdError> error;
        std::thread::id thread;
        rig.admob->LoadInterstitial(kFloor, [&](std::shared_ptr<IInterstitialAd> a, std::optional<LoadAdError> e) {
            ++completions;
            ad = std::move(a);
            error = std::move(e);
            thread = std::this_thread::get_id();
        });
        // Stops 50 ms before the result is due: 27 frames for a 500 ms entry. For "never" the time
        // is negative, so no frame runs at all.
        rig.host.Run(c.latencyMs / 1000.0 - 0.05);
        EXPECT_EQ(completions, 0);
        rig.host.Run(3);
        // After 3 s more, even the 1200 ms entry is done. The exact count also catches a
        // completion that is delivered twice.
        ASSERT_EQ(completions, c.completes ? 1 : 0);
        if (!c.completes) continue;
        EXPECT_NE(thread, rig.host.mainThread);  // the default delivery thread is the worker
        EXPECT_EQ(ad != nullptr, c.ad);
        ASSERT_EQ(error.has_value(), c.error.has_value());
        if (error) {
            EXPECT_EQ(error->code, c.error->code);
            EXPECT_EQ(error->message, c.error->message);
        }
        // at(0) throws when there is no such record, which fails the test instead of reading past
        // the end.
        const auto rec = rig.host.Find("InterstitialLoadCompleted").at(0);
        EXPECT_EQ(rec["thread"], "worker");
        EXPECT_EQ(rec["ad"].is_null(), !c.ad);
    }
}

// Calls Initialize before, during and after start-up and expects one completion for each call, in
// call order. With init.never set, none arrives and the SDK stays uninitialized.
TEST(SimAdMobLoads, EveryInitializeGetsItsOwnCompletion) {
    for (const bool never : {false, true}) {
        SCOPED_TRACE(never ? "never" : "ok");
        AdMobRig rig([&](Scenario& s) { s.admob.init.never = never; });
        std::vector<std::pair<int, double>> done;
        std::mutex mu;
        auto cb = [&](int n) {
            // n is captured by value because it is a parameter of cb and is gone by the time the
            // completion runs; the other captures outlive the run.
            return [&, n](const InitializationStatus&) {
                std::lock_guard g(mu);
                done.emplace_back(n, rig.host.now());
            };
        };
        rig.admob->Initialize(cb(1));
        rig.host.Run(0.1);
        rig.admob->Initialize(cb(2));  // while the first is still under way
        rig.host.Run(0.2);
        rig.admob->Initialize(cb(3));  // after the SDK started
        rig.host.Frame();
        rig.host.Run(5);
        if (never) {
            EXPECT_TRUE(done.empty());
            EXPECT_FALSE(rig.admob->initialized());
            continue;
        }
        ASSERT_EQ(done.size(), 3u);
        EXPECT_EQ(done[0].first, 1);
        EXPECT_EQ(done[1].first, 2);
        EXPECT_EQ(done[2].first, 3);
        EXPECT_NEAR(done[0].second, 0.2, TestAdHost::kFrame);
        // Exact equality holds because both completions run in the same pump, where now() does not
        // change: the second call, made at 0.1 s, joins the start-up that ends at 0.2 s.
        EXPECT_EQ(done[1].second, done[0].second);
        // The third call is made at 0.3 s and does not wait the 200 ms again; it completes at
        // about the next frame.
        EXPECT_NEAR(done[2].second, 0.3 + TestAdHost::kFrame, TestAdHost::kFrame);
    }
}

// Runs the whole life of an ad once for each close order, since the scenario decides whether the
// closed event comes before or after the app's return to the foreground.
TEST(SimAdMobAds, ShowRunsItsEventsAndAnAdShowsOnce) {
    for (const bool hiddenFirst : {true, false}) {
        SCOPED_TRACE(hiddenFirst ? "hidden_then_foreground" : "foreground_then_hidden");
        AdMobRig rig([&](Scenario& s) { s.lifecycle.hiddenThenForeground = hiddenFirst; });
        auto first = rig.LoadInterstitial();
        auto second = rig.LoadInterstitial();
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->ResponseInfoText(), R"({"responseId":"sim-1","adapter":"SimAdapter","unit":")" + kFloor + "\"}");
        EXPECT_NE(first->ResponseInfoText(), second->ResponseInfoText());

        EventLog log;
        first->SetEvents(log.Events());
        EXPECT_TRUE(first->CanShowAd());
        // Remembers where the records stood, so the order check below skips everything written
        // during loading.
        const size_t from = rig.host.records.size();
        first->Show();
        // Show uses the ad up at once, before any frame has run.
        EXPECT_FALSE(first->CanShowAd());
        rig.host.Run(1);
        ASSERT_EQ(rig.host.screen.fullscreens.size(), 1u);
        EXPECT_EQ(rig.host.screen.fullscreens[0].view.source, "AdMob");
        // The default payment of 2500 micros is 2500 / 1,000,000 = 0.0025 in currency units; the
        // screen gets the second form and the paid event the first.
        EXPECT_DOUBLE_EQ(rig.host.screen.fullscreens[0].view.revenue, 0.0025);
        rig.host.screen.PressClose(false);
        rig.host.Run(0.1);
        EXPECT_EQ(log.events, (std::vector<std::string>{"opened", "impression", "paid", "closed"}));
        EXPECT_EQ(log.paid.valueMicros, 2500);
        EXPECT_EQ(log.paid.currencyCode, "USD");
        EXPECT_EQ(log.paid.precision, AdValue::Precision::Precise);

        std::vector<std::string> order;
        for (size_t i = from; i < rig.host.records.size(); ++i)
            if (rig.host.records[i]["svc"] == "lifecycle" || rig.host.records[i]["op"] == "InterstitialFullScreenContentClosed")
                order.push_back(rig.host.records[i]["op"]);
        EXPECT_EQ(order, hiddenFirst
                             ? (std::vector<std::string>{"background", "InterstitialFullScreenContentClosed", "foreground"})
                             : (std::vector<std::string>{"background", "foreground", "InterstitialFullScreenContentClosed"}));

        first->Show();  // used up
        rig.host.Run(0.1);
        EXPECT_EQ(log.events.back(), "failed");
        // The refused show never reached the screen, so there is still only the one panel.
        EXPECT_EQ(rig.host.screen.fullscreens.size(), 1u);
    }
}

// After Destroy no further event may reach the game, whichever stage the ad was in. Each case
// destroys it at a different point and lists the events that had already been delivered by then.
TEST(SimAdMobAds, DestroySilencesTheAd) {
    enum class When { BeforeShow, BeforeOpened, WhileUp, FailurePending };
    struct Case {
        const char* name;
        When when;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"before show", When::BeforeShow, {}},
        {"before opened", When::BeforeOpened, {}},
        {"while up", When::WhileUp, {"opened", "impression", "paid"}},
        {"failure pending", When::FailurePending, {"opened", "impression", "paid", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdMobRig rig;
        auto ad = rig.LoadInterstitial();
        ASSERT_TRUE(ad);
        EventLog log;
        ad->SetEvents(log.Events());
        switch (c.when) {
            case When::BeforeShow:
                ad->Destroy();
                ad->Show();
                break;
            case When::BeforeOpened:
                ad->Show();
                // One frame is too short for "opened" to be delivered, so the expected list is
                // empty although Show was called.
                rig.host.Frame();
                ad->Destroy();
                break;
            case When::WhileUp:
                ad->Show();
                rig.host.Run(1);
                ad->Destroy();
                break;
            case When::FailurePending:
                ad->Show();
                rig.host.Run(1);
                // The first show ends normally here, which is why this case alone expects
                // "closed"; what Destroy must suppress is the failure of the second show.
                rig.admob->CloseFullscreen(true);
                rig.host.Run(0.2);
                ad->Show();  // its failure is due at the next pump
                ad->Destroy();
                break;
        }
        // Gives leftover scheduled actions three seconds to fire, then tries a close as well, so a
        // late event would show up in the log.
        rig.host.Run(3);
        rig.admob->CloseFullscreen(true);
        rig.host.Run(0.2);
        EXPECT_EQ(log.events, c.want);
        EXPECT_FALSE(ad->CanShowAd());
        EXPECT_FALSE(rig.host.screen.fullscreenShown());
        EXPECT_FALSE(rig.admob->fullscreenShowing());
        // Whatever was up is gone for the other SDK too, and the app came back.
        EXPECT_EQ(rig.host.Find("background").size(), rig.host.Find("foreground").size());
        // The host's count of full-screen ads must return to zero, or later shows by either SDK
        // would be refused.
        EXPECT_EQ(rig.host.fullscreenUp(), 0);
    }
}

TEST(SimAdMobAds, RewardCallbackOnTheWorkerTwiceBeforeClosed) {
    AdMobRig rig([](Scenario& s) {
        // Edits the rewarded unit only; the AdMob defaults stay as they were.
        RewardSpec& r = U(s, kRwFloor).reward;
        r.afterMs = 1000;
        r.count = 2;
        r.onWorker = true;
    });
    std::shared_ptr<IRewardedAd> ad;
    rig.admob->LoadRewarded(kRwFloor, [&](std::shared_ptr<IRewardedAd> a, std::optional<LoadAdError>) { ad = a; });
    rig.host.Run(0.6);
    ASSERT_TRUE(ad);
    EventLog log;
    ad->SetEvents(log.Events());
    ad->Show(log.OnReward());
    // Two seconds take the ad past the reward's 1000 ms before it is closed.
    rig.host.Run(2);
    rig.admob->CloseFullscreen(true);
    rig.host.Run(0.2);
    EXPECT_EQ(log.events, (std::vector<std::string>{"opened", "impression", "paid", "reward", "reward", "closed"}));
    ASSERT_EQ(log.rewardThreads.size(), 2u);
    for (const auto& id : log.rewardThreads) EXPECT_NE(id, rig.host.mainThread);
}

TEST(SimAdMobAds, ExpiredAdCannotShow) {
    // The ad arrives at about 0.5 s. It is therefore about 0.1 s old at the first check and 1.1 s
    // at the second, past its one-second life.
    AdMobRig rig([](Scenario& s) { U(s, kFloor).expireSeconds = 1.0; });
    auto ad = rig.LoadInterstitial();
    ASSERT_TRUE(ad);
    EXPECT_TRUE(ad->CanShowAd());
    rig.host.Run(1);
    EXPECT_FALSE(ad->CanShowAd());
    EventLog log;
    ad->SetEvents(log.Events());
    ad->Show();
    rig.host.Run(0.2);
    EXPECT_EQ(log.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(log.failed.message, "The ad has expired.");
}

TEST(SimAdMobAds, OneFullscreenAdAtATimeAcrossBothSdks) {
    // With no start-up latency, the single frame after InitializeSdk is enough for MAX to be
    // ready.
    AdMobRig rig([](Scenario& s) { s.max.init.latencyMs = 0; });
    rig.max->InitializeSdk();
    rig.host.Frame();
    std::vector<std::string> maxFailures;
    MaxAdListener l;
    l.displayFailed = [&](const std::string&, const ErrorInfo& e, const AdInfo&) {
        maxFailures.emplace_back(Name(e.code));
    };
    rig.max->SetInterstitialListener(l);
    rig.max->LoadInterstitial("0000000000000001");
    // The helper runs the shared host for 0.6 s, which completes the MAX load requested just above
    // as well.
    auto ad = rig.LoadInterstitial();
    ASSERT_TRUE(ad);
    EventLog log;
    ad->SetEvents(log.Events());

    // MAX up: the AdMob show is refused and the ad stays showable.
    rig.max->ShowInterstitial("0000000000000001");
    rig.host.Run(0.2);
    ad->Show();
    rig.host.Run(0.2);
    EXPECT_EQ(log.events, std::vector<std::string>{"failed"});
    EXPECT_EQ(log.failed.message, "Another full-screen ad is already showing.");
    EXPECT_TRUE(ad->CanShowAd());

    // After the close the same ad shows; while it is up MAX refuses.
    ASSERT_TRUE(rig.max->CloseFullscreen(false));
    rig.host.Run(0.2);
    ad->Show();
    rig.host.Run(0.2);
    // The first MAX ad was used up by its show, so a new one is loaded while the AdMob ad is on
    // screen; only the show is refused, not the load.
    rig.max->LoadInterstitial("0000000000000001");
    rig.host.Run(0.6);
    rig.max->ShowInterstitial("0000000000000001");
    rig.host.Run(0.2);
    EXPECT_EQ(maxFailures, std::vector<std::string>{"FullscreenAdAlreadyShowing"});
    // One MAX panel and one AdMob panel; neither refused show opened another.
    EXPECT_EQ(rig.host.screen.fullscreens.size(), 2u);
}

}  // namespace
