#include "game/ads/AdmobVsMaxMediationManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/ads/MREC_Controller.h"
#include "game/ads/RemoteConfig.h"
#include "game/native/NativeFull.h"
#include "services/Services.h"

namespace pp {

ENG_REFLECT(AdmobVsMaxMediationManager) {
    using M = AdmobVsMaxMediationManager;
    r.field("m_mrecController", &M::m_mrecController);
    r.method("LoadInterstitial", &M::LoadInterstitial);
    r.method("LoadRewardedAd", &M::LoadRewardedAd);
    r.method("LoadAppOpenAd", &M::LoadAppOpenAd);
}

namespace {

const char* SlotName(int s) {
    static const char* names[] = {"MAX app-open", "MAX interstitial", "MAX rewarded", "AdMob interstitial",
                                  "AdMob rewarded"};
    return names[s];
}

// 2, 4, 8, 16, 32, then 64 s for every further failure.
float RetryDelay(int attempt) { return static_cast<float>(1 << std::clamp(attempt, 0, 6)); }

// Drops floors that cannot be compared (non-finite Value) or loaded (empty Id),
// then orders by Value; equal values keep their served order.
std::vector<StructID> CleanFloors(std::vector<StructID> list, const char* name) {
    std::vector<StructID> kept;
    kept.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        StructID& e = list[i];
        if (!std::isfinite(e.Value) || e.Id.empty()) {
            eng::Debug::LogError(std::string("Mediation floor list '") + name + "': entry " + std::to_string(i) +
                                 " dropped (Id '" + e.Id + "', Value " + std::to_string(e.Value) + ")");
            continue;
        }
        kept.push_back(std::move(e));
    }
    std::stable_sort(kept.begin(), kept.end(), [](const StructID& a, const StructID& b) { return a.Value < b.Value; });
    return kept;
}

// The first floor at or above v x 1000 + add, else the highest; "" for no floors.
std::string ChooseFloor(const std::vector<StructID>& floors, double v, float add, double& chosenValue) {
    if (floors.empty()) return "";
    const double target = v * 1000 + add;
    for (const StructID& e : floors)
        if (e.Value >= target) {
            chosenValue = e.Value;
            return e.Id;
        }
    chosenValue = floors.back().Value;
    return floors.back().Id;
}

std::string ErrorText(const std::optional<svc::LoadAdError>& error) {
    return error ? error->ToString() : std::string("no ad was returned");
}

}  // namespace

void AdmobVsMaxMediationManager::Awake() {}

void AdmobVsMaxMediationManager::OnDestroy() {
    gate_.Revoke();
    // The clock is not left held by an ad stack that is gone.
    if (eng::World::currentOrNull())
        for (int s = 0; s < SlotCount; ++s) ReleaseAll(static_cast<Slot>(s));
}

// ---------------------------------------------------------------------------
// Start

void AdmobVsMaxMediationManager::Init(std::string idFA, std::string idRW, std::string idBN, std::string idMRec,
                                      std::string idOpen, std::vector<StructID> floorsFA,
                                      std::vector<StructID> floorsRW, std::vector<StructID> /*floorsBN: unused*/,
                                      float add) {
    idFAMax = std::move(idFA);
    idRWMax = std::move(idRW);
    idBNMax = std::move(idBN);
    idMRecMax = std::move(idMRec);
    idOpenAds = std::move(idOpen);
    if (!initMax) {
        initMax = true;
        svc::Services::max().SetSdkInitializedCallback(
            gate_.OnMain([this](const svc::SdkConfiguration& c) { OnMaxInitialized(c); }));
        svc::Services::max().InitializeSdk();
    }
    listManualIDFA = CleanFloors(std::move(floorsFA), "ListIDAddValueFA");
    listManualIDRW = CleanFloors(std::move(floorsRW), "ListIDAddValueRW");
    if (!std::isfinite(add)) {
        eng::Debug::LogError("Mediation ValueAdd is not a finite number; using 0");
        add = 0;
    }
    valueAdd = add;
    if (!initAdmob) {
        initAdmob = true;
        svc::Services::admob().Initialize(gate_.OnMain([this](const svc::InitializationStatus&) { isInit = true; }));
    }
}

void AdmobVsMaxMediationManager::OnMaxInitialized(const svc::SdkConfiguration& config) {
    maxInitialised_ = true;
    SetUpAppOpen();
    SetUpInterstitial();
    SetUpRewarded();
    // Without the remote configuration object its fallbacks hold: MREC on, banner off.
    if (RemoteConfig::Switch(&RemoteConfig::isMREC) == 1) {
        if (m_mrecController) m_mrecController->InitializeMRecAds(idMRecMax);
        else eng::Debug::LogError("Mediation: no MREC controller is set; MREC ads are not started");
    }
    if (RemoteConfig::Switch(&RemoteConfig::isBannerAdv) == 0) SetUpBanner();
    if (config.consentFlowUserGeography == svc::ConsentGeography::Gdpr)
        svc::Services::max().ShowCmpForExistingUser([](const std::optional<std::string>&) {});  // answer not used
}

// ---------------------------------------------------------------------------
// MAX app-open

void AdmobVsMaxMediationManager::SetUpAppOpen() {
    svc::MaxAdListener l;
    l.loadFailed = gate_.OnMain([this](const std::string&, const svc::ErrorInfo&) {
        ++openAdsRetryAttempt;  // never reset
        Invoke("LoadAppOpenAd", RetryDelay(openAdsRetryAttempt));
    });
    l.displayed = gate_.OnMain([this](const std::string&, const svc::AdInfo&) { AnswerShow(MaxAppOpen); });
    l.displayFailed = gate_.OnMain([this](const std::string&, const svc::ErrorInfo&, const svc::AdInfo&) {
        ReleaseShow(MaxAppOpen);
        LoadAppOpenAd();
    });
    l.hidden = gate_.OnMain([this](const std::string&, const svc::AdInfo&) {
        ReleaseShow(MaxAppOpen);
        LoadAppOpenAd();
    });
    l.revenuePaid = gate_.OnMain([this](const std::string&, const svc::AdInfo& info) { ReportMax(info); });
    svc::Services::max().SetAppOpenListener(std::move(l));
    LoadAppOpenAd();
}

void AdmobVsMaxMediationManager::LoadAppOpenAd() { svc::Services::max().LoadAppOpenAd(idOpenAds); }

void AdmobVsMaxMediationManager::ShowOpenAdIfReady() {
    if (showingAds() || !svc::Services::max().IsAppOpenAdReady(idOpenAds)) return;
    ClaimShow(MaxAppOpen);
    svc::Services::max().ShowAppOpenAd(idOpenAds);
}

// ---------------------------------------------------------------------------
// MAX interstitial

void AdmobVsMaxMediationManager::SetUpInterstitial() {
    svc::MaxAdListener l;
    l.loaded = gate_.OnMain([this](const std::string&, const svc::AdInfo& info) {
        interstitialRetryAttempt = 0;
        faValueMax_ = info.revenue;
        LoadInterstitialAdAdmob(info.revenue);
    });
    l.loadFailed = gate_.OnMain([this](const std::string&, const svc::ErrorInfo& e) {
        eng::Debug::Log("Interstitial failed to load with error code: " + std::string(svc::Name(e.code)));
        ++interstitialRetryAttempt;
        Invoke("LoadInterstitial", RetryDelay(interstitialRetryAttempt));
    });
    l.displayed = gate_.OnMain([this](const std::string&, const svc::AdInfo&) {
        AnswerShow(MaxInter);
        HoldClock(MaxInter);
    });
    l.displayFailed = gate_.OnMain([this](const std::string&, const svc::ErrorInfo& e, const svc::AdInfo&) {
        eng::Debug::Log("Interstitial failed to display with error code: " + std::string(svc::Name(e.code)));
        ReleaseShow(MaxInter);
        LoadInterstitial();
    });
    l.hidden = gate_.OnMain([this](const std::string&, const svc::AdInfo&) {
        eng::Debug::Log("Interstitial dismissed");
        ReleaseShow(MaxInter);
        LoadInterstitial();
        if (AdsManager::instance) AdsManager::instance->lastTime = eng::Time::timeAsDouble();
    });
    l.revenuePaid = gate_.OnMain([this](const std::string&, const svc::AdInfo& info) { ReportMax(info); });
    svc::Services::max().SetInterstitialListener(std::move(l));
    LoadInterstitial();
}

void AdmobVsMaxMediationManager::LoadInterstitial() { svc::Services::max().LoadInterstitial(idFAMax); }

bool AdmobVsMaxMediationManager::GetFA() {
    if (maxInitialised_ && svc::Services::max().IsInterstitialReady(idFAMax)) return true;
    return interstitialAd && interstitialAd->CanShowAd();
}

void AdmobVsMaxMediationManager::ShowForceAds() {
    if (showingAds()) return;
    if (maxInitialised_ && svc::Services::max().IsInterstitialReady(idFAMax)) {
        ClaimShow(MaxInter);
        svc::Services::max().ShowInterstitial(idFAMax);
        ShowNAFull();
    } else if (interstitialAd && interstitialAd->CanShowAd()) {
        ClaimShow(AdmobInter);
        interstitialAd->Show();
    }
}

// ---------------------------------------------------------------------------
// MAX rewarded

void AdmobVsMaxMediationManager::SetUpRewarded() {
    svc::MaxAdListener l;
    l.loaded = gate_.OnMain([this](const std::string&, const svc::AdInfo& info) {
        eng::Debug::Log("Rewarded ad loaded");
        rewardedRetryAttempt = 0;
        rwValueMax_ = info.revenue;
        LoadRewardedAdAdmob(info.revenue);
    });
    l.loadFailed = gate_.OnMain([this](const std::string&, const svc::ErrorInfo& e) {
        eng::Debug::Log("Rewarded ad failed to load with error code: " + std::string(svc::Name(e.code)));
        ++rewardedRetryAttempt;
        Invoke("LoadRewardedAd", RetryDelay(rewardedRetryAttempt));
    });
    l.displayed = gate_.OnMain([this](const std::string&, const svc::AdInfo&) {
        eng::Debug::Log("Rewarded ad displayed");
        AnswerShow(MaxRewarded);
        HoldClock(MaxRewarded);
    });
    l.displayFailed = gate_.OnMain([this](const std::string&, const svc::ErrorInfo& e, const svc::AdInfo&) {
        eng::Debug::Log("Rewarded ad failed to display with error code: " + std::string(svc::Name(e.code)));
        ReleaseShow(MaxRewarded);
        LoadRewardedAd();
    });
    l.clicked = gate_.OnMain([](const std::string&, const svc::AdInfo&) { eng::Debug::Log("Rewarded ad clicked"); });
    l.hidden = gate_.OnMain([this](const std::string&, const svc::AdInfo&) {
        eng::Debug::Log("Rewarded ad dismissed");
        ReleaseShow(MaxRewarded);
        LoadRewardedAd();  // the placement interval clock is left as it is
    });
    l.revenuePaid = gate_.OnMain([this](const std::string&, const svc::AdInfo& info) { ReportMax(info); });
    // From any thread, straight to the flag the ad control consumes on the main thread.
    if (AdsControl::Instance) {
        l.receivedReward = [flag = AdsControl::Instance->RewardFlag()](const std::string&, const svc::Reward&,
                                                                        const svc::AdInfo&) { flag->store(true); };
    } else {
        eng::Debug::LogError("Mediation: no ad control; rewarded videos grant no reward");
    }
    svc::Services::max().SetRewardedListener(std::move(l));
    LoadRewardedAd();
}

void AdmobVsMaxMediationManager::LoadRewardedAd() { svc::Services::max().LoadRewardedAd(idRWMax); }

bool AdmobVsMaxMediationManager::CheckRewardReady() {
    if (maxInitialised_ && svc::Services::max().IsRewardedAdReady(idRWMax)) return true;
    return isInit && rewardedAd && rewardedAd->CanShowAd();
}

void AdmobVsMaxMediationManager::ShowRewarded() {
    // Asked even while another full-screen ad is up: the SDK decides.
    const bool maxReady = maxInitialised_ && svc::Services::max().IsRewardedAdReady(idRWMax);
    const bool admobReady = isInit && rewardedAd && rewardedAd->CanShowAd();
    if (maxReady && admobReady) {
        if (rwValueMax_ > valueRWAdmob) ShowMaxRewarded();  // the announced price against the per-mille floor
        else ShowAdmobRewarded();
    } else if (maxReady) {
        ShowMaxRewarded();
    } else if (admobReady) {
        ShowAdmobRewarded();
    }
}

void AdmobVsMaxMediationManager::ShowMaxRewarded() {
    ClaimShow(MaxRewarded);
    svc::Services::max().ShowRewardedAd(idRWMax);
    ShowNAFull();
}

void AdmobVsMaxMediationManager::ShowAdmobRewarded() {
    ClaimShow(AdmobRewarded);
    auto flag = AdsControl::Instance ? AdsControl::Instance->RewardFlag() : nullptr;
    rewardedAd->Show([flag](const svc::AdReward&) {
        if (flag) flag->store(true);
    });
}

void AdmobVsMaxMediationManager::ShowAdRW() {
    if (showingAds()) return;
    if (!rewardedAd || !rewardedAd->CanShowAd()) {
        eng::Debug::LogError("RW ad is not ready yet.");
        return;
    }
    eng::Debug::Log("Showing Rw ad.");
    ShowAdmobRewarded();
}

// ---------------------------------------------------------------------------
// MAX banner

void AdmobVsMaxMediationManager::SetUpBanner() {
    svc::MaxAdListener l;
    l.revenuePaid = gate_.OnMain([this](const std::string&, const svc::AdInfo& info) { ReportMax(info); });
    svc::Services::max().SetBannerListener(std::move(l));
    svc::Services::max().CreateBanner(idBNMax, svc::BannerPosition::BottomCenter);
    svc::Services::max().SetBannerExtraParameter(idBNMax, "adaptive_baner", "true");
    isShowingBanner = false;
    ShowBanner();
}

void AdmobVsMaxMediationManager::ShowBanner() {
    if (isShowingBanner) return;
    isShowingBanner = true;
    svc::Services::max().ShowBanner(idBNMax);
}

void AdmobVsMaxMediationManager::HiddenBanner() {}  // the banner stays once shown

// ---------------------------------------------------------------------------
// AdMob interstitial

std::string AdmobVsMaxMediationManager::GetIDFA(double maxRevenue) {
    // Nothing while an ad is showable, or on screen (loading would destroy the ad being watched).
    if (!isInit || isLoadingFAAdmob || (interstitialAd && interstitialAd->CanShowAd()) ||
        !slots_[AdmobInter].claims.empty())
        return "";
    if (!std::isfinite(maxRevenue)) {
        eng::Debug::LogError("Interstitial price from MAX is not a finite number; no AdMob interstitial is loaded");
        return "";
    }
    return ChooseFloor(listManualIDFA, maxRevenue, valueAdd, valueFAAdmob);
}

void AdmobVsMaxMediationManager::LoadInterstitialAdAdmob(double maxRevenue) {
    if (!isInit || isLoadingFAAdmob) return;
    const std::string id = GetIDFA(maxRevenue);
    if (id.empty()) return;
    isLoadingFAAdmob = true;
    DestroyFAAdmob();
    const int request = ++faRequest_;
    svc::Services::admob().LoadInterstitial(
        id, gate_.OnMain([this, request](std::shared_ptr<svc::IInterstitialAd> ad, std::optional<svc::LoadAdError> e) {
            OnAdmobInterstitialLoaded(request, std::move(ad), std::move(e));
        }));
}

void AdmobVsMaxMediationManager::OnAdmobInterstitialLoaded(int request, std::shared_ptr<svc::IInterstitialAd> ad,
                                                           std::optional<svc::LoadAdError> error) {
    if (request != faRequest_) {  // an answer to a request given up on
        if (ad) ad->Destroy();
        return;
    }
    isLoadingFAAdmob = false;
    if (error || !ad) {
        if (ad) ad->Destroy();
        eng::Debug::LogError("interstitial ad failed to load an ad with error : " + ErrorText(error));
        return;
    }
    eng::Debug::Log("Interstitial ad loaded with response : " + ad->ResponseInfoText());
    interstitialAd = ad;
    std::weak_ptr<svc::IInterstitialAd> weak = ad;
    // Events of an ad that was replaced or destroyed in the meantime are dropped.
    auto current = [this, weak] { return !weak.expired() && weak.lock() == interstitialAd; };
    svc::FullScreenContentEvents ev;
    ev.paid = gate_.OnMain([this, current](const svc::AdValue& v) {
        if (current()) ReportAdmob(v);
    });
    ev.impressionRecorded = gate_.OnMain([current] {
        if (current()) eng::Debug::Log("Interstitial ad recorded an impression.");
    });
    ev.clicked = gate_.OnMain([current] {
        if (current()) eng::Debug::Log("Interstitial ad was clicked.");
    });
    ev.opened = gate_.OnMain([this, current] {
        if (!current()) return;
        eng::Debug::Log("Interstitial ad full screen content opened.");
        AnswerShow(AdmobInter);
    });
    ev.closed = gate_.OnMain([this, current] {
        if (!current()) return;
        eng::Debug::Log("Interstitial ad full screen content closed.");
        ReleaseShow(AdmobInter);
        StartCoroutine(CalLoadInter());
    });
    ev.failed = gate_.OnMain([this, current](const svc::AdError& e) {
        if (!current()) return;
        eng::Debug::LogError("Interstitial ad failed to open full screen content with error : " + e.ToString());
        ReleaseShow(AdmobInter);
        StartCoroutine(CalLoadInter());
    });
    ad->SetEvents(std::move(ev));
}

eng::Routine AdmobVsMaxMediationManager::CalLoadInter() {
    if (!isInit || isLoadingFAAdmob) co_return;
    isLoadingFAAdmob = true;
    co_await eng::WaitForSecondsRealtime{0.3f};
    DestroyFAAdmob();
    co_await eng::WaitForSecondsRealtime{0.1f};
    isLoadingFAAdmob = false;
    LoadInterstitialAdAdmob(valueFAAdmob);  // v = the last floor's Value: the highest floor qualifies
}

void AdmobVsMaxMediationManager::DestroyFAAdmob() {
    if (!interstitialAd) return;
    interstitialAd->Destroy();
    interstitialAd.reset();
    ReleaseAll(AdmobInter);  // a destroyed ad never reports its close
}

// ---------------------------------------------------------------------------
// AdMob rewarded

std::string AdmobVsMaxMediationManager::GetIDRW(double maxRevenue) {
    if (!isInit || isLoadingRWAdmob || (rewardedAd && rewardedAd->CanShowAd()) || !slots_[AdmobRewarded].claims.empty())
        return "";
    if (!std::isfinite(maxRevenue)) {
        eng::Debug::LogError("Rewarded price from MAX is not a finite number; no AdMob rewarded ad is loaded");
        return "";
    }
    return ChooseFloor(listManualIDRW, maxRevenue, valueAdd, valueRWAdmob);
}

void AdmobVsMaxMediationManager::LoadRewardedAdAdmob(double maxRevenue) {
    if (!isInit || isLoadingRWAdmob) return;
    const std::string id = GetIDRW(maxRevenue);
    if (id.empty()) return;
    isLoadingRWAdmob = true;
    DestroyRWAdmob();
    eng::Debug::Log("Loading the rewarded ad.");
    const int request = ++rwRequest_;
    svc::Services::admob().LoadRewarded(
        id, gate_.OnMain([this, request](std::shared_ptr<svc::IRewardedAd> ad, std::optional<svc::LoadAdError> e) {
            OnAdmobRewardedLoaded(request, std::move(ad), std::move(e));
        }));
}

void AdmobVsMaxMediationManager::OnAdmobRewardedLoaded(int request, std::shared_ptr<svc::IRewardedAd> ad,
                                                       std::optional<svc::LoadAdError> error) {
    if (request != rwRequest_) {
        if (ad) ad->Destroy();
        return;
    }
    isLoadingRWAdmob = false;
    if (error || !ad) {
        if (ad) ad->Destroy();
        eng::Debug::LogError("Rewarded ad failed to load an ad with error : " + ErrorText(error));
        return;
    }
    eng::Debug::Log("Rewarded ad loaded with response : " + ad->ResponseInfoText());
    rewardedAd = ad;
    std::weak_ptr<svc::IRewardedAd> weak = ad;
    auto current = [this, weak] { return !weak.expired() && weak.lock() == rewardedAd; };
    svc::FullScreenContentEvents ev;
    ev.paid = gate_.OnMain([this, current](const svc::AdValue& v) {
        if (current()) ReportAdmob(v);
    });
    ev.impressionRecorded = gate_.OnMain([current] {
        if (current()) eng::Debug::Log("Rewarded ad recorded an impression.");
    });
    ev.clicked = gate_.OnMain([current] {
        if (current()) eng::Debug::Log("Rewarded ad was clicked.");
    });
    ev.opened = gate_.OnMain([this, current] {
        if (!current()) return;
        eng::Debug::Log("Rewarded ad full screen content opened.");
        AnswerShow(AdmobRewarded);
    });
    ev.closed = gate_.OnMain([this, current] {
        if (!current()) return;
        eng::Debug::Log("Rewarded ad full screen content closed.");
        ReleaseShow(AdmobRewarded);
        StartCoroutine(CalLoadRW());
    });
    ev.failed = gate_.OnMain([this, current](const svc::AdError& e) {
        if (!current()) return;
        eng::Debug::LogError("Rewarded ad failed to open full screen content with error : " + e.ToString());
        ReleaseShow(AdmobRewarded);
        StartCoroutine(CalLoadRW());
    });
    ad->SetEvents(std::move(ev));
}

eng::Routine AdmobVsMaxMediationManager::CalLoadRW() {
    if (!isInit || isLoadingRWAdmob) co_return;
    isLoadingRWAdmob = true;
    co_await eng::WaitForSecondsRealtime{0.3f};
    DestroyRWAdmob();
    co_await eng::WaitForSecondsRealtime{0.1f};
    isLoadingRWAdmob = false;
    LoadRewardedAdAdmob(valueRWAdmob);
}

void AdmobVsMaxMediationManager::DestroyRWAdmob() {
    if (!rewardedAd) return;
    rewardedAd->Destroy();
    rewardedAd.reset();
    ReleaseAll(AdmobRewarded);
}

// ---------------------------------------------------------------------------
// Show bookkeeping: every show call claims its format; only that format's
// closed / failed answer gives the claim (and the format's clock hold) back.

void AdmobVsMaxMediationManager::ClaimShow(Slot s) {
    const int id = nextClaim_++;
    slots_[s].claims.push_back({id, false});
    SyncShowingFlag();
    StartCoroutine(ShowWatchdog(s, id));
}

void AdmobVsMaxMediationManager::AnswerShow(Slot s) {
    for (Claim& c : slots_[s].claims)
        if (!c.answered) {
            c.answered = true;
            return;
        }
}

void AdmobVsMaxMediationManager::ReleaseShow(Slot s) {
    SlotState& st = slots_[s];
    if (!st.claims.empty()) st.claims.pop_front();  // an unclaimed answer leaves the other formats' claims alone
    if (st.claims.empty() && st.hold) {
        eng::Time::RemoveHold(*st.hold);
        st.hold.reset();
    }
    SyncShowingFlag();
}

void AdmobVsMaxMediationManager::ReleaseAll(Slot s) {
    SlotState& st = slots_[s];
    st.claims.clear();
    if (st.hold) {
        eng::Time::RemoveHold(*st.hold);
        st.hold.reset();
    }
    SyncShowingFlag();
}

void AdmobVsMaxMediationManager::HoldClock(Slot s) {
    // The game's own time scale stays apart: a pause screen under the ad is still there when it closes.
    if (!slots_[s].hold) slots_[s].hold = eng::Time::AddHold();
}

eng::Routine AdmobVsMaxMediationManager::ShowWatchdog(Slot s, int claim) {
    co_await eng::WaitForSecondsRealtime{kShowAnswerTimeout};
    auto& claims = slots_[s].claims;
    auto it = std::find_if(claims.begin(), claims.end(), [claim](const Claim& c) { return c.id == claim; });
    if (it == claims.end() || it->answered) co_return;
    claims.erase(it);
    eng::Debug::LogError(std::string(SlotName(s)) + " show got no answer within " +
                         std::to_string(static_cast<int>(kShowAnswerTimeout)) + " s; the full-screen flag is released");
    SyncShowingFlag();
}

bool AdmobVsMaxMediationManager::showingAds() const {
    if (AdsControl::Instance) return AdsControl::Instance->isShowingAds;
    for (const SlotState& st : slots_)
        if (!st.claims.empty()) return true;
    return false;
}

void AdmobVsMaxMediationManager::SyncShowingFlag() {
    if (!AdsControl::Instance) return;
    bool any = false;
    for (const SlotState& st : slots_) any = any || !st.claims.empty();
    AdsControl::Instance->isShowingAds = any;
}

std::vector<std::string> AdmobVsMaxMediationManager::showOwners() const {
    std::vector<std::pair<int, std::string>> all;
    for (int s = 0; s < SlotCount; ++s)
        for (const Claim& c : slots_[s].claims) all.emplace_back(c.id, SlotName(s));
    std::sort(all.begin(), all.end());
    std::vector<std::string> out;
    for (auto& [id, name] : all) out.push_back(std::move(name));
    return out;
}

// ---------------------------------------------------------------------------
// Calls out

void AdmobVsMaxMediationManager::ShowNAFull() {
    if (NativeFull::instance) NativeFull::instance->ShowNativeFull();
}

void AdmobVsMaxMediationManager::ReportMax(const svc::AdInfo& info) {
    FirebaseEvent::LogEventAdsImpresstion(maxAdapterForAdjust, info.adUnitIdentifier, info.adFormat, info.revenue,
                                          info.networkName);
}

void AdmobVsMaxMediationManager::ReportAdmob(const svc::AdValue& value) {
    FirebaseEvent::LogEventAdsImpresstion(admobAdapterForAdjust, "", "", static_cast<double>(value.valueMicros) / 1e6,
                                          "");
}

}  // namespace pp
