// The hub: scheduling on real time, worker deliveries joined before the
// main-thread drain, lifecycle notices, the timeline, the fixed wall clock,
// generators, Attach/Detach and deterministic output.
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/World.h"
#include "services/Services.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"
#include "services/sim/SimRemoteConfig.h"
#include "tests/services/SimTestSupport.h"

using namespace svc::sim;
using simtest::MakeScenario;
using simtest::Advance;

namespace {

class PauseProbe : public eng::MonoBehaviour {
    ENG_CLASS(PauseProbe, eng::MonoBehaviour)
public:
    std::vector<std::string> seen;
    // Pairs each notice with the frame it arrived in, as in "background@4", so a test can check
    // order and timing in a single comparison.
    void OnApplicationPause(bool p) override {
        seen.push_back(std::string(p ? "background" : "foreground") + "@" + std::to_string(eng::Time::frameCount()));
    }
};

}  // namespace

ENG_REFLECT(PauseProbe) {}

namespace {

// Calls are made out of due order on purpose: b is scheduled before a, yet a is due first. b and c
// share a due time and keep their call order.
TEST(SimHubTest, ActionsRunAtTheFirstFrameAtOrAfterTheirTimeInDueThenCallOrder) {
    eng::World world;
    SimHub hub(MakeScenario("{}"), "");
    hub.Attach(world);
    std::vector<std::string> order;
    hub.Schedule(0.050, Lane::Main, [&] { order.push_back("b@" + std::to_string(eng::Time::frameCount())); });
    hub.Schedule(0.010, Lane::Main, [&] { order.push_back("a@" + std::to_string(eng::Time::frameCount())); });
    hub.Schedule(0.050, Lane::Main, [&] {
        order.push_back("c@" + std::to_string(eng::Time::frameCount()));
        // Due at once, yet it waits for the next pump.
        hub.Schedule(0, Lane::Main, [&] { order.push_back("d@" + std::to_string(eng::Time::frameCount())); });
    });
    // Cancelling works once: the first call removes the action and returns true, the second finds
    // nothing and returns false.
    const auto dropped = hub.Schedule(0.020, Lane::Main, [&] { order.push_back("dropped"); });
    EXPECT_TRUE(hub.Cancel(dropped));
    EXPECT_FALSE(hub.Cancel(dropped));
    Advance(world, 0.1);
    // 10 ms is reached in frame 1 (16.7 ms), 50 ms in frame 3 (50.0 ms).
    EXPECT_EQ(order, (std::vector<std::string>{"a@1", "b@3", "c@3", "d@4"}));
    // Neither the cancelled action nor the nested one may be left in the queue.
    EXPECT_EQ(hub.pendingActions(), 0u);
}

// The locals are written on the worker and read here without a lock. That holds only because the
// hub joins its deliveries before the frame goes on.
TEST(SimHubTest, WorkerDeliveriesRunOffTheMainThreadAndLandInTheSameFramesDrain) {
    eng::World world;
    SimHub hub(MakeScenario("{}"), "");
    hub.Attach(world);
    const auto mainId = std::this_thread::get_id();
    std::thread::id workerId;
    int drainedAtFrame = -1;
    // 20 ms falls between frame 1 (16.7 ms) and frame 2 (33.3 ms), so the action runs in frame 2,
    // the last of the two steps below.
    hub.Schedule(0.02, Lane::AdMobWorker, [&] {
        workerId = std::this_thread::get_id();
        hub.log().Write(SimLog::File::Ads, {{"svc", "admob"}, {"kind", "cb"}, {"op", "Probe"}});
        // Posted from the worker during frame 2 and expected to be drained in frame 2 as well.
        // Were the delivery not joined before the drain, this could slip to a later frame.
        eng::Application::PostToMainThread([&] { drainedAtFrame = eng::Time::frameCount(); });
    });
    Advance(world, 2 * simtest::kStep);
    // A default id belongs to no thread, so this proves the action ran at all before the next line
    // compares threads.
    EXPECT_NE(workerId, std::thread::id());
    EXPECT_NE(workerId, mainId);
    EXPECT_EQ(drainedAtFrame, 2);
    const auto rec = hub.log().Records(SimLog::File::Ads, "admob", "Probe");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(rec[0]["thread"], "worker");
    EXPECT_EQ(rec[0]["frame"], 2);  // stamped with the main thread's frame
}

TEST(SimHubTest, LifecycleNoticesReachTheWorldOncePerChange) {
    eng::World world;
    auto* probe = world.CreateGameObject("probe")->AddComponent<PauseProbe>();
    SimHub hub(MakeScenario(R"({"timeline": [{"at_ms": 100, "cmd": "lifecycle.background"},
                                             {"at_ms": 200, "cmd": "lifecycle.foreground"}]})"),
               "");
    hub.Attach(world);
    // Three frames, so the notices queued next go out in frame 4.
    Advance(world, 0.05);
    hub.Lifecycle(true);
    hub.Lifecycle(true);  // already in the background: recorded, not sent
    Advance(world, simtest::kStep);
    hub.Lifecycle(false);
    Advance(world, 0.3);
    // frame 4: the two queued notices; frame 5: foreground; 100 ms (frame 6) and 200 ms (frame 12) from the timeline.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"background@4", "foreground@5", "background@6", "foreground@12"}));
    const auto notices = hub.log().Records(SimLog::File::Ads, "lifecycle");
    // Five records against four notices seen: the repeated background call is logged with the
    // ignored flag but not delivered.
    ASSERT_EQ(notices.size(), 5u);
    EXPECT_EQ(notices[1].value("ignored", false), true);
    EXPECT_EQ(hub.log().Records(SimLog::File::Ads, "timeline").size(), 2u);
}

TEST(SimHubTest, FixedClockFollowsRealTimeInTheScenarioZoneAndDetachRestoresEverything) {
    // Gives the process a known zone, so the check after Detach has a definite value to find
    // restored.
    simtest::ZoneGuard zone("UTC");
    eng::World world;
    // One second before the spring clock change in that zone, so a clock that merely added a
    // second to the local fields would show 2:00:00.
    SimHub hub(MakeScenario(R"({"clock": {"start_local": "2024-03-31T01:59:59", "tz": "Europe/Berlin"}})"), "");
    hub.Attach(world);
    EXPECT_EQ(eng::LocalDateTime::Now().ToString(), "3/31/2024 1:59:59 AM");
    Advance(world, 1.0);
    const eng::LocalDateTime t = eng::LocalDateTime::Now();
    EXPECT_EQ(t.ToString(), "3/31/2024 3:00:00 AM");  // a real clock: 02:00 does not exist that night
    EXPECT_STREQ(std::getenv("TZ"), "Europe/Berlin");
    // The cast to the interface makes both sides pointers of the same type, so the test compares
    // identity: the service in place is the hub's own object.
    EXPECT_EQ(&svc::Services::remoteConfig(), static_cast<svc::IRemoteConfigService*>(&hub.rc()));
    EXPECT_EQ(SimHub::current(), &hub);

    hub.Detach();
    EXPECT_STREQ(std::getenv("TZ"), "UTC");
    EXPECT_EQ(SimHub::current(), nullptr);
    EXPECT_NE(&svc::Services::remoteConfig(), static_cast<svc::IRemoteConfigService*>(&hub.rc()));
    svc::Services::analytics().LogEvent("after_detach");  // the null backend: nothing recorded
    EXPECT_TRUE(hub.log().Records(SimLog::File::Analytics).empty());
    // With the fixed clock gone, the time no longer reads as the scenario's night in March.
    EXPECT_NE(eng::LocalDateTime::Now().ToString(), t.ToString());
}

// The hubs are never attached: the generators depend on the scenario's seed and the unit id alone.
TEST(SimHubTest, EachUnitHasItsOwnGeneratorSeededFromTheSeedAndItsId) {
    SimHub a(MakeScenario(R"({"seed": 7})"), "");
    SimHub b(MakeScenario(R"({"seed": 7})"), "");
    // The seeding rule written out: scenario seed XOR the hash of the id. Changing either part
    // would change the random draws of every seeded scenario.
    std::mt19937_64 expected(7 ^ SimHub::Fnv1a("0000000000000001"));
    // Rng returns the generator and the second pair of parentheses draws from it, so each such
    // call moves that unit's sequence on by one.
    const uint64_t first = a.Rng("0000000000000001")();
    EXPECT_EQ(first, expected());
    b.Rng("another unit")();  // drawing from another unit changes nothing for this one
    EXPECT_EQ(b.Rng("0000000000000001")(), first);
    EXPECT_EQ(SimHub::Fnv1a(""), 14695981039346656037ull);
    // A fixed value of 64-bit FNV-1a, which pins the hash the unit seeds are built on.
    EXPECT_EQ(SimHub::Fnv1a("a"), 0xaf63dc4c8601ec8cull);
}

// Covers config fetches, lifecycle changes and a worker's random draw in one log, with a fixed
// wall clock so that times of day cannot make the runs differ.
TEST(SimHubTest, TheSameScenarioTwiceWritesTheSameAdsLog) {
    const std::string text = R"({
        "seed": 3,
        "clock": {"start_local": "2024-03-03T07:30:00"},
        "remote_config": {"served": "served.json", "fetches": [{"outcome": "throttled", "latency_ms": 400}]},
        "timeline": [{"at_ms": 300, "cmd": "lifecycle.background"}, {"at_ms": 700, "cmd": "rc.enqueue_fetch", "args": {"outcome": "success", "latency_ms": 100}},
                     {"at_ms": 800, "cmd": "lifecycle.foreground"}]
    })";
    const auto once = [&](const std::string& name) {
        simtest::ScratchDir dir(name);
        {
            eng::World world;
            SimHub hub(MakeScenario(text), dir.str());
            hub.Attach(world);
            auto& rc = svc::Services::remoteConfig();
            // The fetch waits for the dependency check. It meets the scenario's throttled entry
            // with its 400 ms latency, so it ends well within the first 0.7 s.
            rc.CheckAndFixDependenciesAsync([&](svc::DependencyStatus) {
                rc.FetchAsync(0, [&](svc::TaskOutcome) { (void)rc.Info(); });
            });
            // Lands between the timeline's commands at 700 and 800 ms. The draw happens on a
            // worker, and its value goes into the log, so the generator has to give the same
            // number there in both runs.
            hub.Schedule(0.75, Lane::MaxWorker, [&] {
                hub.log().Write(SimLog::File::Ads, {{"svc", "max"}, {"kind", "cb"}, {"op", "Draw"},
                                                    {"value", static_cast<int64_t>(hub.Rng("u")() % 1000)}});
            });
            Advance(world, 0.7);
            // The timeline queues a success at 700 ms, the time the advance above has just
            // reached. With its 100 ms latency the fetch completes within the 0.5 s that follow.
            rc.FetchAsync(0, [&](svc::TaskOutcome) { rc.ActivateAsync({}); });
            Advance(world, 0.5);
            hub.Detach();
        }
        return dir.Read("ads.jsonl");
    };
    const std::string first = once("det1");
    // Shows that the fetch and the draw really are in the text being compared.
    EXPECT_NE(first.find("\"op\":\"FetchCompleted\""), std::string::npos);
    EXPECT_NE(first.find("\"op\":\"Draw\""), std::string::npos);
    EXPECT_EQ(first, once("det2"));
    // rfind with position 0 tests for a prefix. The first record has sequence number 1 and frame
    // 0, so numbering starts afresh and something is logged before the first step.
    EXPECT_EQ(first.rfind("{\"seq\":1,\"frame\":0,", 0), 0u) << first.substr(0, 80);
}

}  // namespace
