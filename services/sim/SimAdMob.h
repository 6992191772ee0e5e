// The simulated second ad SDK (full-screen interstitial and rewarded ads
// loaded per unit), driven by the scenario's "admob" object; docs/services.md
// ("The ad stand-ins") describes every behaviour.
//
// Each load that fills hands the game a new ad object (shared_ptr). An ad can
// show once; Destroy() silences it for good (no event of any kind afterwards,
// CanShowAd false). Every Initialize call gets its own completion. Callbacks
// go to the scenario's callback thread (the worker unless it says "main").
#pragma once

#include <memory>
#include <string>

#include "services/AdMob.h"
#include "services/sim/AdHost.h"

namespace svc::sim {

class SimAdMob final : public IAdMob {
public:
    explicit SimAdMob(AdHost& host);
    ~SimAdMob() override;
    SimAdMob(const SimAdMob&) = delete;
    SimAdMob& operator=(const SimAdMob&) = delete;

    void Initialize(std::function<void(const InitializationStatus&)> done) override;
    void LoadInterstitial(const std::string& unit,
                          std::function<void(std::shared_ptr<IInterstitialAd>, std::optional<LoadAdError>)> done) override;
    void LoadRewarded(const std::string& unit,
                      std::function<void(std::shared_ptr<IRewardedAd>, std::optional<LoadAdError>)> done) override;

    // --- control (tests and the scenario timeline); main thread ---
    // The next load of `unit` ends as `step`, ahead of its script.
    void EnqueueLoad(const std::string& unit, LoadStep step);
    // Closes the AdMob full-screen ad on top; false when none is up.
    bool CloseFullscreen(bool watched);
    // One reward for the rewarded ad on screen now, on the main thread or the worker.
    bool FireReward(bool onWorker);
    bool ClickFullscreen();

    // --- state ---
    bool initialized() const;
    bool fullscreenShowing() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace svc::sim
