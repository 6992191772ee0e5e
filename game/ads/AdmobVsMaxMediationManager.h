// Mediation between the two ad SDKs: loads each format on both, retries the
// first SDK with growing delays, loads the second against the first's price,
// and shows whichever is ready (rewarded: the better price). Each full-screen
// format is one row of a table per SDK (MaxFormat, AdmobFormat in the .cpp):
// its identifiers, counters, log texts and SDK calls; the handlers are shared.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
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

    // Which full-screen ads hold the "an ad is showing" flag ("MAX interstitial", ...), oldest claim first.
    std::vector<std::string> showOwners() const;
    // A show call with no displayed / failed answer within this many real seconds gives its claim up.
    static constexpr float kShowAnswerTimeout = 60;

    void Awake() override;
    void OnDestroy() override;

private:
    enum Slot { MaxAppOpen, MaxInter, MaxRewarded, AdmobInter, AdmobRewarded, SlotCount };
    struct MaxFormat;    // one MAX full-screen format
    struct AdmobFormat;  // one AdMob full-screen format
    static const MaxFormat kMaxFormats[3];      // by Slot: app-open, interstitial, rewarded
    static const AdmobFormat kAdmobFormats[2];  // by Slot - AdmobInter: interstitial, rewarded
    struct Claim {
        int id = 0;
        bool answered = false;
    };
    struct SlotState {
        std::deque<Claim> claims;  // one per show call not yet closed or failed
        std::optional<int> hold;   // this format's hold on the game clock
    };

    void OnMaxInitialized(const svc::SdkConfiguration& config);
    void SetUpMax(const MaxFormat& f);
    void LoadMax(const MaxFormat& f);
    bool MaxReady(const MaxFormat& f);
    void ShowMax(const MaxFormat& f);
    void SetUpBanner();

    void ClaimShow(Slot s);
    void AnswerShow(Slot s);
    void ReleaseShow(Slot s);
    void ReleaseAll(Slot s);
    void HoldClock(Slot s);
    bool showingAds() const;
    void SyncShowingFlag();
    eng::Routine ShowWatchdog(Slot s, int claim);

    std::string AdmobFloor(const AdmobFormat& f, double maxRevenue);
    void LoadAdmob(const AdmobFormat& f, double maxRevenue);
    void OnAdmobLoaded(const AdmobFormat& f, int request, std::shared_ptr<svc::IFullScreenAd> ad,
                       std::optional<svc::LoadAdError> error);
    bool AdmobShowable(const AdmobFormat& f) const;
    void DestroyAdmob(const AdmobFormat& f);
    eng::Routine ReloadAdmob(const AdmobFormat& f);  // CalLoadInter / CalLoadRW
    void ShowAdmobRewarded();
    void ShowNAFull();
    void ReportMax(const svc::AdInfo& info);
    void ReportAdmob(const svc::AdValue& value);

    double faValueMax_ = 0, rwValueMax_ = 0;
    bool maxInitialised_ = false;
    int faRequest_ = 0, rwRequest_ = 0;  // the AdMob load whose completion is awaited
    std::array<SlotState, SlotCount> slots_;
    int nextClaim_ = 1;
    svc::CallbackGate gate_;
};

}  // namespace pp
