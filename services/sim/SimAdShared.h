// Pieces both simulated ad SDKs share: the per-unit cursors over a unit's
// scripts and lists, and the timeline of one full-screen test ad from the
// show call to its close (background notice, displayed, reward, close,
// foreground notice in the scenario's order).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/sim/AdHost.h"
#include "services/sim/AdPresenter.h"
#include "services/sim/Scenario.h"

namespace svc::sim {

// The unit's own spec, else the SDK's defaults.
const UnitSpec& UnitOf(const SdkSpec& sdk, const std::string& unit);

// A double for a record: non-finite values are written "NaN", "Inf", "-Inf"
// (JSON has no such numbers).
nlohmann::json JsonNumber(double v);

// Uniform in [0, 1) from 53 bits of the generator (same on every platform).
double Uniform01(std::mt19937_64& gen);

// "fail:<Code>" or "silent" for the not-ready / concurrent rules.
struct ShowRule {
    bool silent = false;
    std::string code;  // fail code name
    bool stack = false;  // concurrent "stack": allowed
};
ShowRule ParseShowRule(const std::string& text);

// Where one unit is in its scripts and lists.
struct UnitCursor {
    size_t script = 0;
    size_t latency = 0;
    size_t revenue = 0;
    size_t paid = 0;
    size_t show = 0;
    std::deque<LoadStep> enqueued;  // the control API's next load outcomes, before the script
};

// The outcome of the next load: an enqueued step, else the next script entry,
// else a fill-rate draw (fill, or fail:NoFill).
LoadStep NextLoad(const UnitSpec& spec, UnitCursor& c, std::mt19937_64& gen);
// Milliseconds: the step's "@N", else the next load latency (the last repeats).
int NextLatencyMs(const UnitSpec& spec, UnitCursor& c, const LoadStep& step);
// The next value of a revenue spec; `index` counts the values taken.
double NextRevenue(const RevenueSpec& spec, size_t& index, std::mt19937_64& gen);
// The next show script entry, else "ok".
ShowStep NextShow(const UnitSpec& spec, UnitCursor& c);

// One full-screen test ad on screen, from the show call to its close.
class FullscreenSession : public std::enable_shared_from_this<FullscreenSession> {
public:
    struct Hooks {
        std::function<void()> displayed;             // the SDK's "displayed" callbacks
        std::function<void(bool onWorker)> reward;   // one reward delivery
        std::function<void()> hidden;                // the SDK's "hidden"/"closed" callback
        std::function<void()> ended;                 // bookkeeping once closed (any way)
    };

    FullscreenSession(AdHost& host, AdView view, const UnitSpec& spec, bool rewarded, Hooks hooks);

    // Schedules the timeline from now: the background notice, then displayed.
    void Start();
    // The player, a script or the SDK closes it; false when it is not up (yet).
    // watched: the reward time counts as reached. The panel goes at once; the
    // callbacks and the foreground notice follow in the scenario's order, one
    // per pump (rewards before/after hidden, hidden/foreground per close_order).
    bool Close(bool watched, bool fromPresenter = false);
    // Delivers one reward now (control API); false when not a rewarded ad on screen.
    bool FireReward(bool onWorker);
    // Ends it without any callback (the ad was destroyed while up).
    void Abort();

    bool displayed() const { return displayed_; }
    bool closed() const { return closed_; }
    bool rewarded() const { return rewarded_; }

private:
    enum class Step { Rewards, Hidden, Foreground };
    static void RunSteps(std::shared_ptr<FullscreenSession> self, std::vector<Step> steps, size_t i);
    void Display();
    void RewardTimeReached();
    void DeliverRewards();
    void Foreground();
    void Finish(bool fromPresenter);

    AdHost& host_;
    AdView view_;
    RewardSpec reward_;
    std::optional<int> closeAfterMs_;
    bool rewarded_;
    Hooks hooks_;
    int presenterId_ = -1;
    bool displayed_ = false, closed_ = false, backgrounded_ = false;
    bool rewardReached_ = false, rewardsDelivered_ = false;
};

}  // namespace svc::sim
