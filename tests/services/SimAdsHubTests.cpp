// The ad stand-ins inside a real run: the hub's scheduler, worker threads,
// lifecycle notices and timeline, with the game's side marshalled through a
// CallbackGate as the game does it.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "services/CallbackGate.h"
#include "services/Services.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"
#include "services/sim/SimMax.h"
#include "tests/services/SimTestSupport.h"

using namespace svc;
using namespace svc::sim;
using simtest::Advance;
using simtest::MakeScenario;

namespace {

// What the game side sees: each event with the frame it was handled in.
class AdProbe : public eng::MonoBehaviour {
    // Main-thread only by design: callbacks pass through the gate first, so the frame number noted
    // is the one in which the game handled the event, not the one in which it was fired.
    ENG_CLASS(AdProbe, eng::MonoBehaviour)
public:
    std::vector<std::string> seen;
    // Filled on whichever thread the SDK calls from, which is why it needs the mutex, while seen
    // is written behind the gate and goes without.
    std::vector<std::thread::id> callbackThreads;
    std::mutex mu;
    CallbackGate gate;

    void Note(const std::string& what) { seen.push_back(what + "@" + std::to_string(eng::Time::frameCount())); }
    void OnApplicationPause(bool p) override { Note(p ? "background" : "foreground"); }

    // The handlers capture this, so the probe has to outlive each use of the listener. Events not
    // assigned here, such as revenuePaid, stay empty.
    MaxAdListener Listener() {
        MaxAdListener l;
        auto on = [this](const char* name) {
            return gate.OnMain([this, name](const std::string&, const AdInfo&) { Note(name); });
        };
        auto loaded = on("loaded");
        // This one is wrapped by hand because the gate hides the calling thread: the id has to be
        // taken before the call is passed on to the main thread.
        l.loaded = [this, loaded](const std::string& u, const AdInfo& i) {
            {
                // The lock covers only the id and is released before the gate is called.
                std::lock_guard g(mu);
                callbackThreads.push_back(std::this_thread::get_id());
            }
            loaded(u, i);
        };
        l.displayed = on("displayed");
        l.hidden = on("hidden");
        return l;
    }
};

}  // namespace

ENG_REFLECT(AdProbe) {}

namespace {

const char* kUnit = "0000000000000001";

// The argument is pasted into the JSON as it stands, so it must need no escaping. The close at
// 1000 ms comes from the timeline and counts on the test having shown its ad before then.
std::string AdScenario(const std::string& closeOrder) {
    return R"({
        "lifecycle": {"close_order": ")" + closeOrder + R"("},
        "max": {"init": {"latency_ms": 0}, "callback_thread": "worker",
                "defaults": {"load_latency_ms": 100, "revenue": {"min": 0.001, "max": 0.02}}},
        "timeline": [{"at_ms": 1000, "cmd": "max.close_fullscreen", "args": {"watched": true}}]
    })";
}

TEST(SimAdsInARun, WorkerCallbacksReachTheGameInTheirFrameAndCloseOrderHolds) {
    for (const std::string order : {"hidden_then_foreground", "foreground_then_hidden"}) {
        SCOPED_TRACE(order);
        // A new world, probe and hub for each close order, so neither frames nor events carry
        // over.
        eng::World world;
        auto* probe = world.CreateGameObject("probe")->AddComponent<AdProbe>();
        SimHub hub(MakeScenario(AdScenario(order)), "");
        hub.Attach(world);
        IMaxSdk& max = Services::max();
        max.SetInterstitialListener(probe->Listener());
        max.InitializeSdk();
        // Enough frames for an init with zero latency to complete before the first load.
        Advance(world, 0.05);
        max.LoadInterstitial(kUnit);
        // Outlasts the 100 ms load latency, leaving the clock at about 0.25 s, well short of the
        // close at 1 s.
        Advance(world, 0.2);
        ASSERT_TRUE(max.IsInterstitialReady(kUnit));
        ASSERT_EQ(probe->callbackThreads.size(), 1u);
        // The callback itself came from another thread, although the probe's note of it is made on
        // the main one.
        EXPECT_NE(probe->callbackThreads[0], std::this_thread::get_id());
        // Handled in the drain of the frame whose hook delivered it.
        const auto loadedRec = hub.log().Records(SimLog::File::Ads, "max", "InterstitialLoaded").at(0);
        EXPECT_EQ(loadedRec["thread"], "worker");
        // Ties both sides together: a record stamped with frame 9 needs an entry "loaded@9". A
        // gate that passed the call on one frame late would give "loaded@10".
        EXPECT_EQ(probe->seen.at(0), "loaded@" + std::to_string(loadedRec["frame"].get<int>()));

        max.ShowInterstitial(kUnit);
        Advance(world, 1.0);  // the timeline closes it at 1 s
        hub.Detach();
        // Loaded, background, displayed, then the two closing events. The assertion also guards
        // the indexing up to 4 below.
        ASSERT_EQ(probe->seen.size(), 5u);
        // Splits an entry at the '@': "hidden@61" gives frame 61 here and "hidden" in the next
        // helper.
        auto frameOf = [&](size_t i) { return std::stoi(probe->seen[i].substr(probe->seen[i].find('@') + 1)); };
        auto what = [&](size_t i) { return probe->seen[i].substr(0, probe->seen[i].find('@')); };
        EXPECT_EQ(what(1), "background");
        EXPECT_EQ(what(2), "displayed");
        if (order == "hidden_then_foreground") {
            EXPECT_EQ(what(3), "hidden");
            EXPECT_EQ(what(4), "foreground");
        } else {
            EXPECT_EQ(what(3), "foreground");
            EXPECT_EQ(what(4), "hidden");
        }
        EXPECT_LT(frameOf(3), frameOf(4));  // a frame apart, so the game handles them apart
    }
}

// Random fill, random latency, worker callbacks and a timed reward all run here, so a log that
// depended on thread timing or unseeded draws would differ between the two runs.
TEST(SimAdsInARun, TheSameAdScenarioTwiceWritesTheSameAdsLog) {
    const std::string text = R"({
        "seed": 11,
        "max": {"init": {"latency_ms": 50}, "callback_thread": "worker",
                "defaults": {"fill_rate": 0.5, "load_latency_ms": [100, 300], "revenue": {"min": 0.001, "max": 0.02},
                             "reward": {"when": "after_ms:200", "count": 2, "thread": "worker"}},
                "units": {"0000000000000002": {"script": ["fill"]}}},
        "admob": {"init": {"latency_ms": 20}},
        "timeline": [{"at_ms": 1500, "cmd": "max.close_fullscreen", "args": {"watched": true}}]
    })";
    const auto once = [&](const std::string& name) {
        simtest::ScratchDir dir(name);
        {
            // The inner block destroys the hub and world before the log is read, while the scratch
            // directory outlives them.
            eng::World world;
            SimHub hub(MakeScenario(text), dir.str());
            hub.Attach(world);
            IMaxSdk& max = Services::max();
            MaxAdListener l;
            // The handlers do nothing because only the log is compared.
            l.loaded = l.hidden = [](const std::string&, const AdInfo&) {};
            l.receivedReward = [](const std::string&, const Reward&, const AdInfo&) {};
            max.SetInterstitialListener(l);
            max.SetRewardedListener(l);
            max.InitializeSdk();
            Services::admob().Initialize([](const InitializationStatus&) {});
            Advance(world, 0.1);
            // Each round waits 350 ms, longer than the slowest load of 300 ms, so every load is
            // settled before the ready check. At a fill rate of 0.5 a round may well have nothing
            // to show.
            for (int i = 0; i < 4; ++i) {
                max.LoadInterstitial(kUnit);
                Advance(world, 0.35);
                if (max.IsInterstitialReady(kUnit)) {
                    max.ShowInterstitial(kUnit);
                    Advance(world, 0.1);
                    hub.max().CloseFullscreen(false);
                    Advance(world, 0.1);
                }
            }
            // This unit's script starts with a fill, so the rewarded part does not hang on the
            // random fill rate.
            max.LoadRewardedAd("0000000000000002");
            Advance(world, 0.4);
            max.ShowRewardedAd("0000000000000002");
            // Long enough for the reward due after 200 ms, so it arrives before the close.
            Advance(world, 0.5);
            hub.max().CloseFullscreen(true);
            Advance(world, 0.1);
            hub.Detach();
        }
        return dir.Read("ads.jsonl");
    };
    const std::string first = once("ads1");
    // Two logs missing the interesting events would also be equal, so the first must hold a failed
    // load, a hidden interstitial, a reward and a hidden rewarded ad.
    EXPECT_NE(first.find("\"op\":\"InterstitialLoadFailed\""), std::string::npos);
    EXPECT_NE(first.find("\"op\":\"InterstitialHidden\""), std::string::npos);
    EXPECT_NE(first.find("\"op\":\"RewardedReceivedReward\""), std::string::npos);
    EXPECT_NE(first.find("\"op\":\"RewardedHidden\""), std::string::npos);
    EXPECT_EQ(first, once("ads2"));
}

}  // namespace
