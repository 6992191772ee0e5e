// Mediation between the two ad SDKs: loads each format on both, retries the
// first SDK with growing delays, loads the second against the first's price,
// and shows whichever is ready (rewarded: the better price).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/ads/DataAdsMediationConfig.h"
#include "services/AdMob.h"
#include "services/CallbackGate.h"
#include "services/MaxSdk.h"

namespace pp {

class MREC_Controller;

class AdmobVsMaxMediationManager : public eng::MonoBehaviour {
    ENG_CLASS(AdmobVsMaxMediationManager, eng::MonoBehaviour)
public:
    eng::Ref<MREC_Controller> m_mrecController;
    bool isInit = false;  // the second SDK is ready
    bool initAdmob = false;
    bool initMax = false;
    std::string idFAMax, idRWMax, idBNMax, idMRecMax, idOpenAds;
    std::vector<StructID> listManualIDFA, listManualIDRW, listManualIDBN;
    float valueAdd = 0;
    std::string admobAdapterForAdjust = "admob_sdk";
    std::string maxAdapterForAdjust = "applovin_max_sdk";
    int openAdsRetryAttempt = 0, interstitialRetryAttempt = 0, rewardedRetryAttempt = 0;
    std::shared_ptr<svc::IInterstitialAd> interstitialAd;
    std::shared_ptr<svc::IRewardedAd> rewardedAd;
    bool isLoadingFAAdmob = false, isLoadingRWAdmob = false;
    double valueFAAdmob = 0, valueRWAdmob = 0;
    bool isShowingBanner = false;
    bool isShowingMREC = false;

    void Init(std::string idFA, std::string idRW, std::string idBN, std::string idMRec, std::string idOpen,
              std::vector<StructID> floorsFA, std::vector<StructID> floorsRW, std::vector<StructID> floorsBN, float add);

    // Reflected so the retry delays can be Invoke()d.
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadAppOpenAd();

    void LoadInterstitialAdAdmob(double maxRevenue);
    void LoadRewardedAdAdmob(double maxRevenue);
    std::string GetIDFA(double maxRevenue);
    std::string GetIDRW(double maxRevenue);

    bool GetFA();
    void ShowForceAds();
    bool CheckRewardReady();
    void ShowRewarded();
    void ShowAdRW();
    void ShowOpenAdIfReady();
    void ShowBanner();
    void HiddenBanner();
    void DestroyFAAdmob();
    void DestroyRWAdmob();
    std::string GetIDBanner() const { return idBNMax; }

    double FaValueMax() const { return faValueMax_; }
    double RwValueMax() const { return rwValueMax_; }

    void Awake() override;
    void OnDestroy() override;

private:
    double faValueMax_ = 0, rwValueMax_ = 0;
    svc::CallbackGate gate_;
};

}  // namespace pp
