// The simulated mediation SDK (app-open, interstitial, rewarded, banner),
// driven by the scenario's "max" object; docs/services.md ("The ad
// stand-ins") describes every behaviour.
//
// Full-screen units move Idle -> Loading -> Ready; a show takes a Ready ad
// and runs its timeline (background notice, displayed + revenue, the test ad,
// reward, close -> hidden and the foreground notice in the scenario's order).
// Every call and callback is recorded in ads.jsonl with the thread it ran on.
#pragma once

#include <memory>
#include <string>

#include "services/MaxSdk.h"
#include "services/sim/AdHost.h"

namespace svc::sim {

class SimMax final : public IMaxSdk {
public:
    explicit SimMax(AdHost& host);
    ~SimMax() override;
    SimMax(const SimMax&) = delete;
    SimMax& operator=(const SimMax&) = delete;

    void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) override;
    void InitializeSdk() override;
    void ShowCmpForExistingUser(std::function<void(const std::optional<std::string>& error)> done) override;

    void SetAppOpenListener(MaxAdListener l) override;
    void SetInterstitialListener(MaxAdListener l) override;
    void SetRewardedListener(MaxAdListener l) override;
    void SetBannerListener(MaxAdListener l) override;

    void LoadAppOpenAd(const std::string& unit) override;
    bool IsAppOpenAdReady(const std::string& unit) override;
    void ShowAppOpenAd(const std::string& unit) override;

    void LoadInterstitial(const std::string& unit) override;
    bool IsInterstitialReady(const std::string& unit) override;
    void ShowInterstitial(const std::string& unit) override;

    void LoadRewardedAd(const std::string& unit) override;
    bool IsRewardedAdReady(const std::string& unit) override;
    void ShowRewardedAd(const std::string& unit) override;

    void CreateBanner(const std::string& unit, BannerPosition position) override;
    void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) override;
    void ShowBanner(const std::string& unit) override;

    // Screen::dpi() / 160.
    float GetScreenDensity() override;

    // --- control (tests and the scenario timeline); main thread ---
    // The next load of `unit` (any format) ends as `step`, ahead of its script.
    void EnqueueLoad(const std::string& unit, LoadStep step);
    // Closes the MAX full-screen ad on top (as its X button would); false when none is up.
    bool CloseFullscreen(bool watched);
    // One reward for the rewarded ad on screen now, on the main thread or the worker.
    bool FireReward(bool onWorker);
    bool ClickFullscreen();
    bool ClickBanner(const std::string& unit);
    // Answers the open consent dialog; false when none is open.
    bool AnswerConsent(bool accepted);

    // --- state ---
    bool initialized() const;
    bool fullscreenShowing() const;
    bool bannerCreated(const std::string& unit) const;
    bool bannerShown(const std::string& unit) const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace svc::sim
