// A small host for the ad stand-ins in unit tests: a frame clock stepped by
// hand, a scheduler with the hub's rule (actions scheduled during a pump run
// at a later pump), real worker threads joined before the pump goes on, the
// records in memory (lifecycle notices among them), and a recording presenter.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/sim/AdHost.h"
#include "services/sim/AdPresenter.h"
#include "services/sim/Scenario.h"
#include "support/WorldFixture.h"

namespace svc::sim::test {

class RecordingPresenter final : public AdPresenter {
public:
    struct Shown {
        int id;
        AdView view;
        std::function<void(bool)> onClose;
        bool open = true;
        bool rewardEarned = false;
        std::vector<float> progress;
    };
    // Closed ads stay in the list, because an id is a position plus one: the first ad gets id 1
    // and sits at index 0.
    std::vector<Shown> fullscreens;
    std::vector<AdView> banners;
    std::function<void()> bannerClick;
    std::function<void(bool)> consent;

    int ShowFullscreen(const AdView& view, std::function<void(bool watched)> onClose) override {
        fullscreens.push_back({static_cast<int>(fullscreens.size()) + 1, view, std::move(onClose), true, false, {}});
        return fullscreens.back().id;
    }
    void SetRewardProgress(int id, float secondsLeft) override { At(id).progress.push_back(secondsLeft); }
    void MarkRewardEarned(int id) override { At(id).rewardEarned = true; }
    // Clears the flag without calling onClose; only PressClose runs that callback.
    void Close(int id) override { At(id).open = false; }
    bool fullscreenShown() const override {
        return std::any_of(fullscreens.begin(), fullscreens.end(), [](const Shown& s) { return s.open; });
    }
    void ShowBanner(const AdView& view, std::function<void()> onClick) override {
        banners.push_back(view);
        bannerClick = std::move(onClick);
    }
    void HideBanner() override {}
    float bannerHeight() const override { return banners.empty() ? 0.f : 50.f; }
    void ShowConsent(std::function<void(bool accepted)> onAnswer) override { consent = std::move(onAnswer); }

    // The player presses the X of the open panel on top.
    void PressClose(bool watched) {
        // Searches from the newest so that stacked ads close top first; with none open the call
        // does nothing.
        for (auto it = fullscreens.rbegin(); it != fullscreens.rend(); ++it)
            if (it->open) {
                it->open = false;
                // Copied out first because the callback may show another ad, and the vector could
                // then reallocate and destroy the function while it runs.
                auto f = it->onClose;
                f(watched);
                return;
            }
    }

private:
    // An id that was never handed out makes at() throw; 0 wraps to a huge index and throws too.
    Shown& At(int id) { return fullscreens.at(static_cast<size_t>(id - 1)); }
};

class TestAdHost final : public AdHost {
public:
    static constexpr double kFrame = testkit::kFrameSeconds;

    Scenario sc;
    RecordingPresenter screen;
    bool withPresenter = true;
    std::vector<nlohmann::json> records;
    std::thread::id mainThread = std::this_thread::get_id();

    const Scenario& scenario() const override { return sc; }
    // Multiplying the frame count, instead of summing steps, keeps rounding errors from building
    // up.
    double now() const override { return static_cast<double>(frame_) * kFrame; }
    void At(double due, std::function<void()> action) override { queue_.push_back({due, seq_++, std::move(action)}); }
    void OnWorker(AdSdk, std::function<void()> fn) override {
        // A real thread gives fn a thread id other than mainThread. The join holds the caller
        // until fn is done, so fn must not wait for the calling thread.
        std::thread worker(std::move(fn));
        worker.join();
    }
    std::mt19937_64& Generator(const std::string& unit) override {
        auto it = gens_.find(unit);
        // One generator per unit keeps draws for one unit from shifting another's sequence. The
        // seed is read on first use, so set sc.seed before that.
        if (it == gens_.end()) it = gens_.emplace(unit, std::mt19937_64(sc.seed ^ std::hash<std::string>{}(unit))).first;
        return it->second;
    }
    void Record(nlohmann::json r) override {
        r["t"] = now();
        records.push_back(std::move(r));
    }
    AdPresenter* presenter() const override { return withPresenter ? const_cast<RecordingPresenter*>(&screen) : nullptr; }
    void Lifecycle(bool background) override {
        Record({{"svc", "lifecycle"}, {"kind", "cb"}, {"op", background ? "background" : "foreground"}});
    }

    // Runs the actions due now that were scheduled before this pump.
    void Pump() {
        // Due actions leave the queue before any of them runs, so an action may call At freely,
        // and what it adds waits for the next pump even if already due.
        std::vector<Action> due;
        // The margin lets an action due exactly on this frame run despite floating-point rounding.
        const double t = now() + 1e-9;
        for (auto it = queue_.begin(); it != queue_.end();) {
            if (it->due <= t) {
                due.push_back(std::move(*it));
                it = queue_.erase(it);
            } else {
                ++it;
            }
        }
        // The sequence number breaks ties, so actions with equal due times run in the order they
        // were scheduled.
        std::sort(due.begin(), due.end(), [](const Action& a, const Action& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        for (Action& a : due) a.fn();
    }
    // Steps frame by frame (a pump each) until `seconds` of real time have passed.
    void Run(double seconds) {
        // Rounds to the nearest frame: with a step of 1/60 s, 0.1 s gives 6.5, cut to 6.
        const long frames = static_cast<long>(seconds / kFrame + 0.5);
        for (long i = 0; i < frames; ++i) {
            ++frame_;
            Pump();
        }
    }
    void Frame() { Run(kFrame); }

    // The "op" of every callback record (lifecycle notices included), in order.
    std::vector<std::string> Callbacks(const std::string& svc = "") const {
        std::vector<std::string> out;
        for (const auto& r : records)
            if (r.value("kind", "") == "cb" && (svc.empty() || r["svc"] == svc || r["svc"] == "lifecycle"))
                out.push_back(r["op"]);
        return out;
    }
    std::vector<nlohmann::json> Find(const std::string& op) const {
        std::vector<nlohmann::json> out;
        for (const auto& r : records)
            if (r.value("op", "") == op) out.push_back(r);
        return out;
    }

private:
    struct Action {
        double due;
        uint64_t seq;
        std::function<void()> fn;
    };
    std::vector<Action> queue_;
    uint64_t seq_ = 0;
    long frame_ = 0;
    std::map<std::string, std::mt19937_64> gens_;
};

// "fill", "fill@1200", "fail:NoFill", "fail:NetworkError@300", "never", "null_ad", "error".
inline LoadStep Step(const std::string& text) {
    // "fail:NetworkError@300" splits at the @ into a latency of 300 and a body whose text after
    // "fail:" becomes the code. "fill" matches no branch and keeps the default kind.
    LoadStep s;
    std::string body = text;
    if (const auto at = text.find('@'); at != std::string::npos) {
        s.latencyMs = std::stoi(text.substr(at + 1));
        body = text.substr(0, at);
    }
    if (body == "never") s.kind = LoadStep::Kind::Never;
    else if (body == "null_ad") s.kind = LoadStep::Kind::NullAd;
    else if (body == "error") s.kind = LoadStep::Kind::Error;
    else if (body.rfind("fail:", 0) == 0) {
        s.kind = LoadStep::Kind::Fail;
        s.code = body.substr(5);
    }
    return s;
}

inline ShowStep Show(const std::string& text) {
    ShowStep s;
    if (text == "silent") s.kind = ShowStep::Kind::Silent;
    else if (text.rfind("fail:", 0) == 0) {
        s.kind = ShowStep::Kind::Fail;
        s.code = text.substr(5);
    }
    return s;
}

}  // namespace svc::sim::test
