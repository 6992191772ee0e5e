/*
 * Turns a unit's scenario settings into concrete outcomes and plays one full-screen ad along a
 * timeline. The free functions take the next load, latency, revenue or show result, moving the
 * unit's cursor as they go. A session must be owned by a shared_ptr before Start, which schedules
 * Display; Display schedules the reward time and the automatic close. Every ending passes through
 * Close or Abort, and closed_ makes timers still pending do nothing. Close then runs the remaining
 * callbacks one at a time through RunSteps.
 */
#include "services/sim/SimAdShared.h"

#include <algorithm>
#include <cmath>

namespace svc::sim {

const UnitSpec& UnitOf(const SdkSpec& sdk, const std::string& unit) {
    const auto it = sdk.units.find(unit);
    return it != sdk.units.end() ? it->second : sdk.defaults;
}

nlohmann::json JsonNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    return v;
}

// The shift leaves 53 bits, so the largest result is (2^53 - 1) / 2^53, still below 1. That is why
// a fillRate of 1 always fills and a fillRate of 0 never does.
double Uniform01(std::mt19937_64& gen) { return static_cast<double>(gen() >> 11) * 0x1.0p-53; }

ShowRule ParseShowRule(const std::string& text) {
    ShowRule r;
    if (text == "stack") {
        r.stack = true;
    } else if (text == "silent") {
        r.silent = true;
    } else if (text.rfind("fail:", 0) == 0) {
        // Skips the five characters of "fail:", so "fail:NoFill" gives the code "NoFill".
        r.code = text.substr(5);
    } else {
        r.code = "Unspecified";
    }
    return r;
}

LoadStep NextLoad(const UnitSpec& spec, UnitCursor& c, std::mt19937_64& gen) {
    if (!c.enqueued.empty()) {
        LoadStep s = c.enqueued.front();
        c.enqueued.pop_front();
        return s;
    }
    // Enqueued steps leave the script position alone, so the script resumes where it stopped. The
    // generator is drawn from only once both are used up.
    if (c.script < spec.script.size()) return spec.script[c.script++];
    LoadStep s;
    if (Uniform01(gen) >= spec.fillRate) {
        s.kind = LoadStep::Kind::Fail;
        s.code = "NoFill";
    }
    return s;
}

int NextLatencyMs(const UnitSpec& spec, UnitCursor& c, const LoadStep& step) {
    // A step with its own latency does not use up an entry of the list.
    if (step.latencyMs) return std::max(0, *step.latencyMs);
    if (spec.loadLatencyMs.empty()) return 0;
    // With the list {100, 300}, successive loads get 100, 300, 300 and so on.
    const size_t i = std::min(c.latency, spec.loadLatencyMs.size() - 1);
    ++c.latency;
    return std::max(0, spec.loadLatencyMs[i]);
}

double NextRevenue(const RevenueSpec& spec, size_t& index, std::mt19937_64& gen) {
    switch (spec.kind) {
        case RevenueSpec::Kind::Fixed:
            return spec.values.empty() ? 0.0 : spec.values.front();
        case RevenueSpec::Kind::List: {
            if (spec.values.empty()) return 0.0;
            const size_t i = std::min(index, spec.values.size() - 1);
            ++index;
            return spec.values[i];
        }
        // Only a range draws from the generator: min 1, max 3 and a draw of 0.25 give 1.5.
        case RevenueSpec::Kind::Range:
            break;
    }
    return spec.min + (spec.max - spec.min) * Uniform01(gen);
}

ShowStep NextShow(const UnitSpec& spec, UnitCursor& c) {
    if (c.show < spec.showScript.size()) return spec.showScript[c.show++];
    ++c.show;
    return {};
}

// ---------------------------------------------------------------------------

FullscreenSession::FullscreenSession(AdHost& host, AdView view, const UnitSpec& spec, bool rewarded,
                                     Hooks hooks)
    : host_(host),
      view_(std::move(view)),
      reward_(spec.reward),
      closeAfterMs_(spec.closeAfterMs),
      rewarded_(rewarded),
      hooks_(std::move(hooks)) {
    view_.closeButtonAfterSeconds = static_cast<float>(spec.closeButtonAfterMs) / 1000.f;
    // A reward after 5000 ms gives 5.0, a reward on close gives 0, and an ad without either gives
    // -1.
    view_.rewardAfterSeconds = rewarded_ && reward_.when == RewardSpec::When::AfterMs
                                   ? static_cast<float>(reward_.afterMs) / 1000.f
                                   : (rewarded_ && reward_.when == RewardSpec::When::OnClose ? 0.f : -1.f);
}

void FullscreenSession::Start() {
    host_.FullscreenOpened();
    const double t0 = host_.now();
    // Timers hold only a weak pointer, so a scheduled step does not keep a dropped session alive.
    std::weak_ptr<FullscreenSession> self = weak_from_this();
    const LifecycleSpec& life = host_.scenario().lifecycle;
    if (life.fullscreenBackgroundsApp) {
        host_.At(t0 + life.backgroundAfterMs / 1000.0, [self] {
            auto s = self.lock();
            if (!s || s->closed_) return;
            // Set even when no notice goes out, because Foreground uses it to pair every
            // BackgroundedBy with one ForegroundedBy.
            s->backgrounded_ = true;
            if (s->host_.BackgroundedBy()) s->host_.Lifecycle(true);
        });
    }
    host_.At(t0 + 0.05, [self] {
        if (auto s = self.lock(); s && !s->closed_) s->Display();
    });
}

void FullscreenSession::Display() {
    displayed_ = true;
    if (hooks_.displayed) hooks_.displayed();
    if (closed_) return;  // a callback closed or destroyed it
    const double t = host_.now();
    std::weak_ptr<FullscreenSession> self = weak_from_this();
    if (AdPresenter* p = host_.presenter()) {
        presenterId_ = p->ShowFullscreen(view_, [self](bool watched) {
            if (auto s = self.lock()) s->Close(watched, true);
        });
    }
    if (rewarded_ && reward_.when == RewardSpec::When::AfterMs) {
        const double after = reward_.afterMs / 1000.0;
        // The countdown on the panel, once a second of real time.
        for (int k = 1; k < static_cast<int>(std::ceil(after)); ++k) {
            // For 2.5 seconds the loop covers k = 1 and 2, showing 1.5 and 0.5 left; the end
            // itself belongs to RewardTimeReached.
            host_.At(t + k, [self, left = static_cast<float>(after - k)] {
                auto s = self.lock();
                if (!s || s->closed_ || s->rewardReached_ || s->presenterId_ < 0) return;
                if (AdPresenter* p = s->host_.presenter()) p->SetRewardProgress(s->presenterId_, left);
            });
        }
        host_.At(t + after, [self] {
            if (auto s = self.lock(); s && !s->closed_) s->RewardTimeReached();
        });
    }
    if (closeAfterMs_) {
        host_.At(t + *closeAfterMs_ / 1000.0, [self] {
            if (auto s = self.lock(); s && !s->closed_) s->Close(s->rewardReached_);
        });
    }
}

void FullscreenSession::RewardTimeReached() {
    if (rewardReached_) return;
    rewardReached_ = true;
    if (presenterId_ >= 0)
        if (AdPresenter* p = host_.presenter()) p->MarkRewardEarned(presenterId_);
    if (reward_.beforeHidden) DeliverRewards();
}

void FullscreenSession::DeliverRewards() {
    // The timeline delivers its rewards at most once per session, as a batch of reward_.count
    // calls.
    if (rewardsDelivered_ || !hooks_.reward) return;
    rewardsDelivered_ = true;
    for (int i = 0; i < reward_.count; ++i) hooks_.reward(reward_.onWorker);
}

// Leaves rewardsDelivered_ untouched, so a reward fired here comes on top of those the timeline
// delivers.
bool FullscreenSession::FireReward(bool onWorker) {
    if (!rewarded_ || !displayed_ || closed_ || !hooks_.reward) return false;
    hooks_.reward(onWorker);
    return true;
}

void FullscreenSession::Foreground() {
    if (!backgrounded_) return;
    backgrounded_ = false;
    if (host_.ForegroundedBy()) host_.Lifecycle(false);
}

bool FullscreenSession::Close(bool watched, bool fromPresenter) {
    if (!displayed_ || closed_) return false;
    // Set before any hook runs, so a callback that closes the ad again gets false.
    closed_ = true;
    bool due = false;
    if (rewarded_) {
        switch (reward_.when) {
            case RewardSpec::When::AfterMs: due = rewardReached_ || watched; break;
            case RewardSpec::When::OnClose: due = watched; break;
            case RewardSpec::When::Never: break;
        }
    }
    if (due && rewardReached_ && reward_.beforeHidden) due = false;  // delivered when the time was reached
    // Each step goes to its own pump: the game handles a marshalled callback
    // in the frame it arrives, so steps of one pump would merge for it.
    std::vector<Step> steps;
    const bool before = reward_.beforeHidden;
    // With a reward due after hidden and the app backgrounded, true gives Hidden, Rewards,
    // Foreground; false gives Foreground, Hidden, Rewards.
    if (host_.scenario().lifecycle.hiddenThenForeground) {
        if (due && before) steps.push_back(Step::Rewards);
        steps.push_back(Step::Hidden);
        if (due && !before) steps.push_back(Step::Rewards);
        if (backgrounded_) steps.push_back(Step::Foreground);
    } else {
        if (due && before) steps.push_back(Step::Rewards);
        if (backgrounded_) steps.push_back(Step::Foreground);
        steps.push_back(Step::Hidden);
        if (due && !before) steps.push_back(Step::Rewards);
    }
    // The panel goes and the ended hook runs before the first step, so bookkeeping is already done
    // when the game hears hidden.
    Finish(fromPresenter);
    // Hidden is always in the list, so index 0 exists. The first step runs inside this call.
    RunSteps(shared_from_this(), std::move(steps), 0);
    return true;
}

void FullscreenSession::RunSteps(std::shared_ptr<FullscreenSession> self, std::vector<Step> steps, size_t i) {
    switch (steps[i]) {
        case Step::Rewards: self->DeliverRewards(); break;
        case Step::Hidden:
            if (self->hooks_.hidden) self->hooks_.hidden();
            break;
        case Step::Foreground: self->Foreground(); break;
    }
    if (++i == steps.size()) return;
    // Taken before self is moved into the lambda, which then keeps the session alive until the
    // last step.
    AdHost& host = self->host_;
    host.At(host.now(), [self = std::move(self), steps = std::move(steps), i]() mutable {
        RunSteps(std::move(self), std::move(steps), i);
    });
}

// Also works before the ad is displayed, unlike Close. The ended hook still runs.
void FullscreenSession::Abort() {
    if (closed_) return;
    closed_ = true;
    Foreground();
    Finish(false);
}

void FullscreenSession::Finish(bool fromPresenter) {
    // A close that came from the presenter is not sent back to it.
    if (!fromPresenter && presenterId_ >= 0)
        if (AdPresenter* p = host_.presenter()) p->Close(presenterId_);
    presenterId_ = -1;
    host_.FullscreenClosed();
    if (hooks_.ended) hooks_.ended();
}

}  // namespace svc::sim
