// The mediation SDK's stand-in. This is the hub's placeholder until the ad
// stand-ins land: every call is recorded in ads.jsonl, nothing loads,
// completes or shows (the SDK behaves as one whose start never completes).
#pragma once

#include "services/MaxSdk.h"

namespace svc::sim {

class AdHost;

class SimMax final : public IMaxSdk {
public:
    explicit SimMax(AdHost& host) : host_(host) {}

    void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) override;
    void InitializeSdk() override;
    void ShowCmpForExistingUser(std::function<void(const std::optional<std::string>&)> done) override;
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
    float GetScreenDensity() override;

    // Control API (timeline commands).
    void CloseFullscreen(bool watched);
    void AnswerConsent(bool accept);

private:
    void Call(const char* op, const std::string& unit = {});
    AdHost& host_;
};

}  // namespace svc::sim
