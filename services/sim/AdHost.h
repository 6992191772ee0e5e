// What the simulated ad SDKs (SimMax, SimAdMob) need from the run that owns
// them: the real clock, a scheduler, the delivery threads, the per-unit
// generators, the ads log, the test-ad presenter and the phone's
// background/foreground notices. SimHub provides it for a run; unit tests
// provide a small one of their own.
//
// Threads: every method is called on the main thread. All of the SDKs' own
// state is changed on the main thread, inside actions run by At(); only the
// game's callbacks run on a worker (OnWorker).
#pragma once

#include <functional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "services/sim/Scenario.h"

namespace svc::sim {

class AdPresenter;

enum class AdSdk { Max, AdMob };

class AdHost {
public:
    virtual ~AdHost() = default;

    virtual const Scenario& scenario() const = 0;
    // Seconds on the engine's real clock.
    virtual double now() const = 0;
    // Runs `action` on the main thread once now() >= due; actions run in (due, call order) order.
    virtual void At(double due, std::function<void()> action) = 0;
    // From inside an action: runs `fn` on the SDK's worker thread. Headless
    // runs wait for it before returning, so its place between frames is fixed.
    virtual void OnWorker(AdSdk sdk, std::function<void()> fn) = 0;
    // The generator of one ad unit (seeded from the scenario seed and the unit id).
    virtual std::mt19937_64& Generator(const std::string& unit) = 0;
    // Appends one ads.jsonl record ("svc", "kind", "op", ...); the host stamps
    // seq, frame and the clocks.
    virtual void Record(nlohmann::json record) = 0;
    // Null: no test ad is drawn; the SDKs behave the same.
    virtual AdPresenter* presenter() const = 0;
    // The phone's background (true) / foreground (false) notice.
    virtual void Lifecycle(bool background) = 0;

    // Full-screen ads up across both SDKs (the concurrency rule).
    int fullscreenUp() const { return fullscreenUp_; }
    void FullscreenOpened() { ++fullscreenUp_; }
    void FullscreenClosed() {
        if (fullscreenUp_ > 0) --fullscreenUp_;
    }

    // Full-screen ads that took the app to the background: the first sends
    // the background notice, the last one to close the foreground notice.
    bool BackgroundedBy() { return backgrounded_++ == 0; }
    bool ForegroundedBy() { return backgrounded_ > 0 && --backgrounded_ == 0; }

private:
    int fullscreenUp_ = 0;
    int backgrounded_ = 0;
};

}  // namespace svc::sim
