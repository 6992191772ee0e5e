// Ad control: reads the mediation document (served, stored or built in) and
// fronts the mediation for the game's ad requests; grants a rewarded video's
// reward on the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/DataAdsMediationConfig.h"

namespace pp {

class AdmobVsMaxMediationManager;

class AdsControl : public eng::MonoBehaviour {
    ENG_CLASS(AdsControl, eng::MonoBehaviour)
public:
    static AdsControl* Instance;

    std::string defaultData;  // built-in mediation document
    std::string nameDefaultData = "data_adsconfig_default";
    std::optional<DataAdsMediationConfig> dataAdsMediationConfig;
    bool isInit = false;
    eng::Ref<AdmobVsMaxMediationManager> admobVsMaxMediationManager;
    bool isShowingAds = false;
    std::string idBanner;

    void Init(std::string data);
    bool isOpen() const { return isInit && dataAdsMediationConfig.has_value(); }
    void ShowFAAds();
    bool CheckRW();
    void ShowReward(std::function<void()> action);
    void ShowBanner();
    void HiddenBanner();
    void ShowOpenAds();

    // Set from any thread by the SDK's reward callback; consumed in Update.
    const std::shared_ptr<std::atomic<bool>>& RewardFlag() const { return isGetReward_; }
    bool isGetReward() const { return isGetReward_->load(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<std::atomic<bool>> isGetReward_ = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> rwAction_;
};

}  // namespace pp
