// The second ad SDK's stand-in. This is the hub's placeholder until the ad
// stand-ins land: every call is recorded in ads.jsonl, nothing completes.
#pragma once

#include "services/AdMob.h"

namespace svc::sim {

class AdHost;

class SimAdMob final : public IAdMob {
public:
    explicit SimAdMob(AdHost& host) : host_(host) {}

    void Initialize(std::function<void(const InitializationStatus&)> done) override;
    void LoadInterstitial(const std::string& unit,
                          std::function<void(std::shared_ptr<IInterstitialAd>, std::optional<LoadAdError>)> done) override;
    void LoadRewarded(const std::string& unit,
                      std::function<void(std::shared_ptr<IRewardedAd>, std::optional<LoadAdError>)> done) override;

    // Control API (timeline commands).
    void CloseFullscreen(bool watched);

private:
    void Call(const char* op, const std::string& unit = {});
    AdHost& host_;
};

}  // namespace svc::sim
