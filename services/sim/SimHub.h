// The simulated outside services of a run: owns the scenario, the backends,
// the logs in the data directory, a scheduler on the engine's real clock and
// one worker thread per SDK. Attach() installs the backends into Services and
// a frame hook that fires what is due; in headless runs the hook waits for
// worker deliveries, so runs are deterministic.
//
// Each frame, in the Input phase (before the main-thread queue is drained):
//   1. the fixed wall clock follows real time (clock.start_local + R);
//   2. due actions run in (due, scheduling order): main-lane actions on the
//      main thread, worker-lane actions on that SDK's worker thread, the hook
//      waiting for each one when waitsForWorkers();
//   3. queued background/foreground notices go to World::SetApplicationPaused;
//   4. due timeline commands run (then the notices they queued).
//
// Control API for the stand-ins and tests (main thread unless noted):
//   Schedule(delay, lane, fn)   run fn at now()+delay on a lane (any thread)
//   Rng(unit)                   the unit's own generator (seed ^ FNV-1a(unit))
//   Lifecycle(background)       queue a background/foreground notice
//   ScheduleAt(due, lane, fn)   the same at an absolute real time
//   RunOnWorker(lane, fn)       from inside an action: run fn on that SDK's worker now
//   SetCommand(name, fn)        handler of a timeline command ("max.close_fullscreen", ...)
//   adHost()                    the same services as an AdHost, for the ad SDK stand-ins
//   log().Write(...)            records; log().Records(file, svc, op) reads them back
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "services/sim/Scenario.h"

namespace eng {
class World;
}

namespace svc::sim {

class AdHost;
class AdPresenter;
class SimLog;
class SimMax;
class SimAdMob;
class SimRemoteConfig;
class SimAnalytics;
class SimAdjust;
class SimNotifications;

// Where a scheduled action runs.
enum class Lane { Main, MaxWorker, AdMobWorker };

class SimHub {
public:
    // dataDir: where ads.jsonl, analytics.jsonl, attribution.jsonl and
    // notifications.json go ("" : nowhere, records kept in memory only).
    SimHub(Scenario scenario, std::string dataDir);
    ~SimHub();
    SimHub(const SimHub&) = delete;
    SimHub& operator=(const SimHub&) = delete;

    // Installs the backends and the frame hook; Detach removes both (and
    // flushes the logs). After Detach, Services has its null backends again.
    void Attach(eng::World& world);
    void Detach();
    bool attached() const;
    eng::World* world() const;

    // The presenter that draws test ads (null: none drawn; the SDKs behave the same).
    void SetPresenter(AdPresenter* presenter);
    AdPresenter* presenter() const;
    // How the window's test-ad overlay makes itself for a run: registered once
    // (e.g. from a static initialiser of the overlay); the runner's services
    // extension calls it after Attach and owns the result for the run.
    using PresenterFactory = std::function<std::unique_ptr<AdPresenter>(eng::World&, SimHub&)>;
    static void SetPresenterFactory(PresenterFactory factory);
    static const PresenterFactory& presenterFactory();

    const Scenario& scenario() const;
    const std::string& dataDir() const;
    SimLog& log();
    SimMax& max();
    SimAdMob& admob();
    SimRemoteConfig& rc();
    SimAnalytics& analytics();
    SimAdjust& adjust();
    SimNotifications& notifications();

    // Seconds on the engine's real clock (the scheduler's time base). Off the
    // main thread: the value at the start of the current/last Pump.
    double now() const;
    // Runs what is due now (the frame hook calls it; tests may too).
    void Pump();
    // The phone's background/foreground notices (a full-screen ad opening/closing).
    // Queued; delivered by the next Pump step 3 (the current one when called
    // from a scheduled action). A notice for the state the app is already in
    // is recorded as ignored.
    void Lifecycle(bool background);

    // --- control API -----------------------------------------------------------
    using ActionId = uint64_t;
    // Runs `fn` on `lane` at the first Pump at or after now() + delaySeconds.
    // Actions scheduled during a Pump run at a later Pump, even when already
    // due. Safe from any thread.
    ActionId Schedule(double delaySeconds, Lane lane, std::function<void()> fn);
    ActionId ScheduleAt(double dueSeconds, Lane lane, std::function<void()> fn);
    // Runs `fn` on the lane's worker (Main: here) at once, after capturing the
    // frame's stamp for its records; waits for it when waitsForWorkers().
    // Main thread (normally from inside a scheduled action).
    void RunOnWorker(Lane lane, std::function<void()> fn);
    // Drops an action not yet run; false when it ran or is unknown.
    bool Cancel(ActionId id);
    // Actions waiting to run.
    size_t pendingActions() const;

    // The generator of one unit (or any other key): std::mt19937_64 seeded with
    // scenario.seed ^ FNV-1a(key), so adding a unit never changes another's
    // draws. Main thread only.
    std::mt19937_64& Rng(const std::string& key);
    static uint64_t Fnv1a(const std::string& key);

    // Worker-lane actions: the Pump waits for each (deterministic, the default)
    // or lets it run freely (windowed runs).
    void SetWaitForWorkers(bool wait);
    bool waitsForWorkers() const;

    // Handlers of the timeline commands the ad stand-ins serve
    // ("max.close_fullscreen", "admob.close_fullscreen", "consent.answer");
    // the hub serves "lifecycle.*" and "rc.enqueue_fetch" itself. Returns
    // false (and records an error) for a command without a handler.
    void SetCommand(const std::string& name, std::function<void(const nlohmann::json& args)> fn);
    bool RunCommand(const std::string& name, const nlohmann::json& args);

    // The hub as the ad SDK stand-ins see it (scheduler, workers, generators,
    // ads log, presenter, lifecycle notices, the full-screen count of both SDKs).
    AdHost& adHost();

    // The hub of the current run (null when none is attached).
    static SimHub* current();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace svc::sim
