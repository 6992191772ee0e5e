// The simulated outside services of a run: owns the scenario, the backends,
// the logs in the data directory, a scheduler on the engine's real clock and
// one worker thread per SDK. Attach() installs the backends into Services and
// a frame hook that fires what is due; in headless runs the hook waits for
// worker deliveries, so runs are deterministic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/sim/Scenario.h"

namespace eng {
class World;
}

namespace svc::sim {

class AdPresenter;
class SimLog;
class SimMax;
class SimAdMob;
class SimRemoteConfig;
class SimAnalytics;
class SimAdjust;
class SimNotifications;

class SimHub {
public:
    // dataDir: where ads.jsonl, analytics.jsonl, attribution.jsonl and
    // notifications.json go ("" : nowhere, records kept in memory only).
    SimHub(Scenario scenario, std::string dataDir);
    ~SimHub();
    SimHub(const SimHub&) = delete;
    SimHub& operator=(const SimHub&) = delete;

    // Installs the backends and the frame hook; Detach removes both (and
    // flushes the logs).
    void Attach(eng::World& world);
    void Detach();

    // The presenter that draws test ads (null: none drawn; the SDKs behave the same).
    void SetPresenter(AdPresenter* presenter);
    AdPresenter* presenter() const;

    const Scenario& scenario() const;
    SimLog& log();
    SimMax& max();
    SimAdMob& admob();
    SimRemoteConfig& rc();
    SimAnalytics& analytics();
    SimAdjust& adjust();
    SimNotifications& notifications();

    // Seconds on the engine's real clock (the scheduler's time base).
    double now() const;
    // Runs what is due now (the frame hook calls it; tests may too).
    void Pump();
    // The phone's background/foreground notices (a full-screen ad opening/closing).
    void Lifecycle(bool background);

    // The hub of the current run (null when none is attached).
    static SimHub* current();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace svc::sim
