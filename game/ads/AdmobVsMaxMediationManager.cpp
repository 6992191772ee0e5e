/*
 * Loads and shows full-screen ads from two SDKs, MAX and AdMob, and starts the MAX banner and MREC
 * ads. The formats are table rows of member pointers that shared code walks. Init stores ids and
 * floors and starts both SDKs; once MAX answers, its listeners are set and the first loads begin.
 * A MAX price for an interstitial or rewarded ad picks an AdMob floor and loads that ad as a
 * second source. Each show puts a claim in its format's slot; SDK answers, a destroy or a timeout
 * take claims away, and the ad control's isShowingAds flag is recomputed from the claims left.
 */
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

// The three load methods are registered under the same strings as loadMethod in kMaxFormats,
// because a failed load schedules its retry by name. Renaming one means changing both places.
ENG_REFLECT(AdmobVsMaxMediationManager) {
    using M = AdmobVsMaxMediationManager;
    r.field("m_mrecController", &M::m_mrecController);
    r.method("LoadInterstitial", &M::LoadInterstitial);
    r.method("LoadRewardedAd", &M::LoadRewardedAd);
    r.method("LoadAppOpenAd", &M::LoadAppOpenAd);
}

namespace {

const char* SlotName(int s) {
    // Indexed by slot number, so the order here has to follow the Slot values.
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
            // Logged before the entry could be moved into kept, so its Id is still intact. The
            // number is the position in the list as served, not in the cleaned one.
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
    // chosenValue is left as it was here; the callers take the empty id as "load nothing".
    if (floors.empty()) return "";
    // MAX announces revenue per impression while floors are per thousand, hence the factor. With
    // floors 5, 10 and 15, v = 0.008 and add = 1, the target is 9 and 10 is chosen; v = 0.02 gives
    // 21, above them all, so 15 is. The scan relies on the ascending order CleanFloors leaves.
    const double target = v * 1000 + add;
    for (const StructID& e : floors)
        if (e.Value >= target) {
            chosenValue = e.Value;
            return e.Id;
        }
    chosenValue = floors.back().Value;
    return floors.back().Id;
}

// A load also counts as failed when it brings neither an ad nor an error, so the optional may be
// empty.
std::string ErrorText(const std::optional<svc::LoadAdError>& error) {
    return error ? error->ToString() : std::string("no ad was returned");
}

}  // namespace

// ---------------------------------------------------------------------------
// The format tables. A new full-screen format of an SDK is one row here.

namespace {
using M = AdmobVsMaxMediationManager;
using Sdk = svc::IMaxSdk;
}  // namespace

// One row describes a MAX format by pointers to members of the manager and of the SDK interface,
// so SetUpMax, LoadMax, MaxReady and ShowMax serve all rows. Listeners keep a reference to their
// row, which therefore has to be static data.
struct AdmobVsMaxMediationManager::MaxFormat {
    using M = AdmobVsMaxMediationManager;
    using Sdk = svc::IMaxSdk;
    Slot slot;
    const char* loadMethod;       // reflected, so the retry can be Invoke()d
    // Read through the manager at each call, so an id replaced by a later Init is used from the
    // next load on.
    std::string M::*id;           // the MAX ad unit
    int M::*retry;                // consecutive load failures
    // Set together with loadSecond: the loaded callback is installed for rows with a price and
    // calls loadSecond without checking it.
    double M::*price = nullptr;   // revenue MAX announced for the loaded ad; null: no second source
    void (M::*loadSecond)(double) = nullptr;  // the AdMob load against that price
    // Log lines; null: none. Failures are followed by the error code name.
    const char* loadedLog = nullptr;
    const char* loadFailedLog = nullptr;
    const char* displayedLog = nullptr;
    const char* displayFailedLog = nullptr;
    const char* clickedLog = nullptr;  // null: no clicked callback
    const char* hiddenLog = nullptr;
    bool holdsClock = false;     // the game clock stops while it is up
    bool setsLastTime = false;   // its close restarts the placements' interval clock
    bool grantsReward = false;
    bool nativeFullAfter = false;  // the native full-screen ad follows its show
    void (Sdk::*setListener)(svc::MaxAdListener);
    void (Sdk::*load)(const std::string&);
    bool (Sdk::*ready)(const std::string&);
    void (Sdk::*show)(const std::string&);
};

// Rows are picked by slot number, as in kMaxFormats[MaxInter], so their order must match the first
// three Slot values. Initialisers have to follow the field order of MaxFormat; a field left out
// keeps its default, so app-open gets no price, no logs and no clock hold.
const AdmobVsMaxMediationManager::MaxFormat AdmobVsMaxMediationManager::kMaxFormats[3] = {
    // App-open: no second source, and the retry counter never returns to 0.
    {.slot = MaxAppOpen, .loadMethod = "LoadAppOpenAd", .id = &M::idOpenAds, .retry = &M::openAdsRetryAttempt,
     .setListener = &Sdk::SetAppOpenListener, .load = &Sdk::LoadAppOpenAd, .ready = &Sdk::IsAppOpenAdReady,
     .show = &Sdk::ShowAppOpenAd},
    {.slot = MaxInter, .loadMethod = "LoadInterstitial", .id = &M::idFAMax, .retry = &M::interstitialRetryAttempt,
     .price = &M::faValueMax_, .loadSecond = &M::LoadInterstitialAdAdmob,
     .loadFailedLog = "Interstitial failed to load with error code: ",
     .displayFailedLog = "Interstitial failed to display with error code: ", .hiddenLog = "Interstitial dismissed",
     .holdsClock = true, .setsLastTime = true, .nativeFullAfter = true, .setListener = &Sdk::SetInterstitialListener,
     .load = &Sdk::LoadInterstitial, .ready = &Sdk::IsInterstitialReady, .show = &Sdk::ShowInterstitial},
    {.slot = MaxRewarded, .loadMethod = "LoadRewardedAd", .id = &M::idRWMax, .retry = &M::rewardedRetryAttempt,
     .price = &M::rwValueMax_, .loadSecond = &M::LoadRewardedAdAdmob, .loadedLog = "Rewarded ad loaded",
     .loadFailedLog = "Rewarded ad failed to load with error code: ", .displayedLog = "Rewarded ad displayed",
     .displayFailedLog = "Rewarded ad failed to display with error code: ", .clickedLog = "Rewarded ad clicked",
     .hiddenLog = "Rewarded ad dismissed",  // the placement interval clock is left as it is
     .holdsClock = true, .grantsReward = true, .nativeFullAfter = true, .setListener = &Sdk::SetRewardedListener,
     .load = &Sdk::LoadRewardedAd, .ready = &Sdk::IsRewardedAdReady, .show = &Sdk::ShowRewardedAd},
};

// The AdMob counterpart of MaxFormat. Ads travel as the common IFullScreenAd type, and the held,
// keep and startLoad functions of a row convert to and from the format's own type.
struct AdmobVsMaxMediationManager::AdmobFormat {
    using M = AdmobVsMaxMediationManager;
    using Ad = std::shared_ptr<svc::IFullScreenAd>;
    using Loaded = std::function<void(Ad, std::optional<svc::LoadAdError>)>;
    Slot slot;
    std::vector<StructID> M::*floors;
    bool M::*loading;   // a load is in flight (or a reload is being prepared)
    double M::*value;   // Value of the floor chosen last
    int M::*request;    // the load whose completion is awaited
    Ad (*held)(const M&);          // the loaded ad of the format
    // The cast down to the format's type holds because the ad passed in comes from the same row's
    // startLoad.
    void (*keep)(M&, Ad);          // replaces it (null: forget it)
    void (*startLoad)(const std::string& unit, Loaded done);
    const char* loadingLog;        // before the request; null: none
    const char* priceLog;          // MAX announced no finite price
    const char* loadFailedLog;     // followed by the error text
    const char* loadedLog;         // followed by the response information
    const char* impressionLog;
    const char* clickedLog;
    const char* openedLog;
    const char* closedLog;
    const char* failedLog;         // followed by the error text
};

// Positional initialisers: the values must stay in the field order of AdmobFormat, and swapping
// two log strings would compile unnoticed. Row 0 is the interstitial and row 1 the rewarded ad;
// the code below uses these numbers directly.
const AdmobVsMaxMediationManager::AdmobFormat AdmobVsMaxMediationManager::kAdmobFormats[2] = {
    {AdmobInter, &M::listManualIDFA, &M::isLoadingFAAdmob, &M::valueFAAdmob, &M::faRequest_,
     [](const M& m) -> AdmobFormat::Ad { return m.interstitialAd; },
     [](M& m, AdmobFormat::Ad ad) { m.interstitialAd = std::static_pointer_cast<svc::IInterstitialAd>(std::move(ad)); },
     [](const std::string& unit, AdmobFormat::Loaded done) {
         svc::Services::admob().LoadInterstitial(
             unit, [done = std::move(done)](std::shared_ptr<svc::IInterstitialAd> ad, std::optional<svc::LoadAdError> e) {
                 done(std::move(ad), std::move(e));
             });
     },
     nullptr, "Interstitial price from MAX is not a finite number; no AdMob interstitial is loaded",
     "interstitial ad failed to load an ad with error : ", "Interstitial ad loaded with response : ",
     "Interstitial ad recorded an impression.", "Interstitial ad was clicked.",
     "Interstitial ad full screen content opened.", "Interstitial ad full screen content closed.",
     "Interstitial ad failed to open full screen content with error : "},
    {AdmobRewarded, &M::listManualIDRW, &M::isLoadingRWAdmob, &M::valueRWAdmob, &M::rwRequest_,
     [](const M& m) -> AdmobFormat::Ad { return m.rewardedAd; },
     [](M& m, AdmobFormat::Ad ad) { m.rewardedAd = std::static_pointer_cast<svc::IRewardedAd>(std::move(ad)); },
     [](const std::string& unit, AdmobFormat::Loaded done) {
         svc::Services::admob().LoadRewarded(
             unit, [done = std::move(done)](std::shared_ptr<svc::IRewardedAd> ad, std::optional<svc::LoadAdError> e) {
                 done(std::move(ad), std::move(e));
             });
     },
     "Loading the rewarded ad.", "Rewarded price from MAX is not a finite number; no AdMob rewarded ad is loaded",
     "Rewarded ad failed to load an ad with error : ", "Rewarded ad loaded with response : ",
     "Rewarded ad recorded an impression.", "Rewarded ad was clicked.", "Rewarded ad full screen content opened.",
     "Rewarded ad full screen content closed.", "Rewarded ad failed to open full screen content with error : "},
};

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
    // The ids are stored before MAX is started, since OnMaxInitialized reads them for the first
    // loads, the MREC and the banner.
    idFAMax = std::move(idFA);
    idRWMax = std::move(idRW);
    idBNMax = std::move(idBN);
    idMRecMax = std::move(idMRec);
    idOpenAds = std::move(idOpen);
    // A second Init replaces ids, floors and valueAdd but starts neither SDK again.
    if (!initMax) {
        initMax = true;
        // Registered before InitializeSdk, so the callback is in place whenever the SDK answers.
        svc::Services::max().SetSdkInitializedCallback(
            gate_.OnMain([this](const svc::SdkConfiguration& c) { OnMaxInitialized(c); }));
        svc::Services::max().InitializeSdk();
    }
    listManualIDFA = CleanFloors(std::move(floorsFA), "ListIDAddValueFA");
    listManualIDRW = CleanFloors(std::move(floorsRW), "ListIDAddValueRW");
    // A NaN add would make the target NaN, every comparison in ChooseFloor false, and the highest
    // floor the choice each time.
    if (!std::isfinite(add)) {
        eng::Debug::LogError("Mediation ValueAdd is not a finite number; using 0");
        add = 0;
    }
    valueAdd = add;
    if (!initAdmob) {
        initAdmob = true;
        // isInit turns true with the SDK's answer, not with this call. Until then LoadAdmob
        // returns at once, so a MAX price that arrives earlier starts no AdMob load.
        svc::Services::admob().Initialize(gate_.OnMain([this](const svc::InitializationStatus&) { isInit = true; }));
    }
}

void AdmobVsMaxMediationManager::OnMaxInitialized(const svc::SdkConfiguration& config) {
    maxInitialised_ = true;
    for (const MaxFormat& f : kMaxFormats) SetUpMax(f);  // app-open, interstitial, rewarded
    // Without the remote configuration object its fallbacks hold: MREC on, banner off.
    if (RemoteConfig::Switch(&RemoteConfig::isMREC) == 1) {
        if (m_mrecController) m_mrecController->InitializeMRecAds(idMRecMax);
        else eng::Debug::LogError("Mediation: no MREC controller is set; MREC ads are not started");
    }
    // The sense is opposite to the MREC switch above: 0 starts the banner.
    if (RemoteConfig::Switch(&RemoteConfig::isBannerAdv) == 0) SetUpBanner();
    if (config.consentFlowUserGeography == svc::ConsentGeography::Gdpr)
        svc::Services::max().ShowCmpForExistingUser([](const std::optional<std::string>&) {});  // answer not used
}

// ---------------------------------------------------------------------------
// MAX full-screen formats

void AdmobVsMaxMediationManager::SetUpMax(const MaxFormat& f) {
    // Every callback but the reward goes through gate_.OnMain, as they touch the manager's state
    // or the log. A callback left unset means the format has no use for that event.
    svc::MaxAdListener l;
    if (f.price) {
        l.loaded = gate_.OnMain([this, &f](const std::string&, const svc::AdInfo& info) {
            if (f.loadedLog) eng::Debug::Log(f.loadedLog);
            // A successful load starts the back-off over, so the next failure waits 2 s again.
            this->*f.retry = 0;
            this->*f.price = info.revenue;
            (this->*f.loadSecond)(info.revenue);
        });
    }
    l.loadFailed = gate_.OnMain([this, &f](const std::string&, const svc::ErrorInfo& e) {
        if (f.loadFailedLog) eng::Debug::Log(f.loadFailedLog + std::string(svc::Name(e.code)));
        ++(this->*f.retry);
        // The counter was raised just before, so the first failure waits 2 s, the third 8 s, and
        // from the sixth on 64 s. The retry goes by name to the reflected load method, which loads
        // the same row.
        Invoke(f.loadMethod, RetryDelay(this->*f.retry));
    });
    l.displayed = gate_.OnMain([this, &f](const std::string&, const svc::AdInfo&) {
        if (f.displayedLog) eng::Debug::Log(f.displayedLog);
        // Marks the claim as answered first, so the watchdog leaves it alone while the ad is up.
        // The clock is held from the display on, not from the show call.
        AnswerShow(f.slot);
        if (f.holdsClock) HoldClock(f.slot);
    });
    l.displayFailed = gate_.OnMain([this, &f](const std::string&, const svc::ErrorInfo& e, const svc::AdInfo&) {
        if (f.displayFailedLog) eng::Debug::Log(f.displayFailedLog + std::string(svc::Name(e.code)));
        // Treated like a close: the claim goes back and the next ad is requested without the
        // back-off delay, which applies to failed loads.
        ReleaseShow(f.slot);
        LoadMax(f);
    });
    if (f.clickedLog)
        l.clicked = gate_.OnMain([&f](const std::string&, const svc::AdInfo&) { eng::Debug::Log(f.clickedLog); });
    l.hidden = gate_.OnMain([this, &f](const std::string&, const svc::AdInfo&) {
        if (f.hiddenLog) eng::Debug::Log(f.hiddenLog);
        ReleaseShow(f.slot);
        LoadMax(f);
        // Restarted at the close, so time spent watching the ad does not count towards the
        // interval.
        if (f.setsLastTime && AdsManager::instance) AdsManager::instance->lastTime = eng::Time::timeAsDouble();
    });
    l.revenuePaid = gate_.OnMain([this](const std::string&, const svc::AdInfo& info) { ReportMax(info); });
    if (f.grantsReward) {
        // From any thread, straight to the flag the ad control consumes on the main thread.
        if (AdsControl::Instance) {
            // The flag is fetched once, when the listener is built, so the ad control has to exist
            // before MAX finishes initialising. The callback holds the flag and not the manager,
            // and so needs no main thread.
            l.receivedReward = [flag = AdsControl::Instance->RewardFlag()](const std::string&, const svc::Reward&,
                                                                            const svc::AdInfo&) { flag->store(true); };
        } else {
            eng::Debug::LogError("Mediation: no ad control; rewarded videos grant no reward");
        }
    }
    (svc::Services::max().*f.setListener)(std::move(l));
    // The first load comes after the listener is set; otherwise its answer could arrive with
    // nobody listening.
    LoadMax(f);
}

void AdmobVsMaxMediationManager::LoadMax(const MaxFormat& f) { (svc::Services::max().*f.load)(this->*f.id); }

bool AdmobVsMaxMediationManager::MaxReady(const MaxFormat& f) { return (svc::Services::max().*f.ready)(this->*f.id); }

void AdmobVsMaxMediationManager::ShowMax(const MaxFormat& f) {
    // Claimed before the SDK call, so that an answer given during the call already finds its
    // claim.
    ClaimShow(f.slot);
    (svc::Services::max().*f.show)(this->*f.id);
    // Requested as soon as the SDK's show call returns, without waiting for the hidden callback.
    if (f.nativeFullAfter) ShowNAFull();
}

void AdmobVsMaxMediationManager::LoadAppOpenAd() { LoadMax(kMaxFormats[MaxAppOpen]); }
void AdmobVsMaxMediationManager::LoadInterstitial() { LoadMax(kMaxFormats[MaxInter]); }
void AdmobVsMaxMediationManager::LoadRewardedAd() { LoadMax(kMaxFormats[MaxRewarded]); }

void AdmobVsMaxMediationManager::ShowOpenAdIfReady() {
    if (showingAds() || !MaxReady(kMaxFormats[MaxAppOpen])) return;
    ShowMax(kMaxFormats[MaxAppOpen]);
}

bool AdmobVsMaxMediationManager::GetFA() {
    // MAX is asked first, and not before it is initialised. The order matches ShowForceAds, so
    // both look at the same source first.
    if (maxInitialised_ && MaxReady(kMaxFormats[MaxInter])) return true;
    return AdmobShowable(kAdmobFormats[0]);
}

void AdmobVsMaxMediationManager::ShowForceAds() {
    if (showingAds()) return;
    if (maxInitialised_ && MaxReady(kMaxFormats[MaxInter])) {
        ShowMax(kMaxFormats[MaxInter]);
    } else if (AdmobShowable(kAdmobFormats[0])) {
        // AdmobShowable has just found an ad held here, so the pointer is not null. Unlike
        // rewarded ads, interstitials are not compared by price: a ready MAX ad wins.
        ClaimShow(AdmobInter);
        interstitialAd->Show();
    }
}

bool AdmobVsMaxMediationManager::CheckRewardReady() {
    if (maxInitialised_ && MaxReady(kMaxFormats[MaxRewarded])) return true;
    return isInit && AdmobShowable(kAdmobFormats[1]);
}

void AdmobVsMaxMediationManager::ShowRewarded() {
    // Asked even while another full-screen ad is up: the SDK decides.
    const bool maxReady = maxInitialised_ && MaxReady(kMaxFormats[MaxRewarded]);
    const bool admobReady = isInit && AdmobShowable(kAdmobFormats[1]);
    if (maxReady && admobReady) {
        if (rwValueMax_ > valueRWAdmob) ShowMax(kMaxFormats[MaxRewarded]);  // the announced price against the per-mille floor
        else ShowAdmobRewarded();
    } else if (maxReady) {
        ShowMax(kMaxFormats[MaxRewarded]);
    } else if (admobReady) {
        ShowAdmobRewarded();
    }
}

// Callers check AdmobShowable first; rewardedAd is used without a null check.
void AdmobVsMaxMediationManager::ShowAdmobRewarded() {
    ClaimShow(AdmobRewarded);
    auto flag = AdsControl::Instance ? AdsControl::Instance->RewardFlag() : nullptr;
    // Runs when the reward is earned, apart from the close event that releases the claim. It
    // captures the flag by value and nothing of the manager.
    rewardedAd->Show([flag](const svc::AdReward&) {
        if (flag) flag->store(true);
    });
}

// Shows the AdMob rewarded ad without considering MAX, and refuses while another full-screen ad is
// up, which ShowRewarded does not.
void AdmobVsMaxMediationManager::ShowAdRW() {
    if (showingAds()) return;
    if (!AdmobShowable(kAdmobFormats[1])) {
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
    // Cleared because ShowBanner does nothing while it is set, and the banner just created has not
    // been shown yet.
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
// AdMob full-screen formats

std::string AdmobVsMaxMediationManager::GetIDFA(double maxRevenue) { return AdmobFloor(kAdmobFormats[0], maxRevenue); }
// Not a plain query: like GetIDFA, it also stores the Value of the chosen floor, which
// ShowRewarded compares and ReloadAdmob reuses.
std::string AdmobVsMaxMediationManager::GetIDRW(double maxRevenue) { return AdmobFloor(kAdmobFormats[1], maxRevenue); }
void AdmobVsMaxMediationManager::LoadInterstitialAdAdmob(double maxRevenue) { LoadAdmob(kAdmobFormats[0], maxRevenue); }
void AdmobVsMaxMediationManager::LoadRewardedAdAdmob(double maxRevenue) { LoadAdmob(kAdmobFormats[1], maxRevenue); }
void AdmobVsMaxMediationManager::DestroyFAAdmob() { DestroyAdmob(kAdmobFormats[0]); }
void AdmobVsMaxMediationManager::DestroyRWAdmob() { DestroyAdmob(kAdmobFormats[1]); }

bool AdmobVsMaxMediationManager::AdmobShowable(const AdmobFormat& f) const {
    const AdmobFormat::Ad ad = f.held(*this);
    return ad && ad->CanShowAd();
}

std::string AdmobVsMaxMediationManager::AdmobFloor(const AdmobFormat& f, double maxRevenue) {
    // Nothing while an ad is showable, or on screen (loading would destroy the ad being watched).
    if (!isInit || this->*f.loading || AdmobShowable(f) || !slots_[f.slot].claims.empty()) return "";
    // Checked here because a NaN price would fall through ChooseFloor to the highest floor instead
    // of being refused.
    if (!std::isfinite(maxRevenue)) {
        eng::Debug::LogError(f.priceLog);
        return "";
    }
    return ChooseFloor(this->*f.floors, maxRevenue, valueAdd, this->*f.value);
}

void AdmobVsMaxMediationManager::LoadAdmob(const AdmobFormat& f, double maxRevenue) {
    if (!isInit || this->*f.loading) return;
    // Chosen before the loading flag is set, since AdmobFloor returns "" while it is.
    const std::string id = AdmobFloor(f, maxRevenue);
    if (id.empty()) return;
    this->*f.loading = true;
    // A non-empty id means no claim is open and a held ad can no longer be shown, so what is
    // destroyed here is a spent one.
    DestroyAdmob(f);
    if (f.loadingLog) eng::Debug::Log(f.loadingLog);
    // The number travels with the callback, and OnAdmobLoaded accepts an answer whose number is
    // still the latest.
    const int request = ++(this->*f.request);
    f.startLoad(id, gate_.OnMain([this, &f, request](AdmobFormat::Ad ad, std::optional<svc::LoadAdError> e) {
        OnAdmobLoaded(f, request, std::move(ad), std::move(e));
    }));
}

void AdmobVsMaxMediationManager::OnAdmobLoaded(const AdmobFormat& f, int request, AdmobFormat::Ad ad,
                                               std::optional<svc::LoadAdError> error) {
    // The loading flag stays untouched, as it belongs to the newer request.
    if (request != this->*f.request) {  // an answer to a request given up on
        if (ad) ad->Destroy();
        return;
    }
    this->*f.loading = false;
    if (error || !ad) {
        if (ad) ad->Destroy();
        // No retry is scheduled here. The next attempt comes when MAX loads an ad of this format
        // and announces a price.
        eng::Debug::LogError(f.loadFailedLog + ErrorText(error));
        return;
    }
    eng::Debug::Log(f.loadedLog + ad->ResponseInfoText());
    // Kept before the events are set, because each handler compares its ad with the held one.
    f.keep(*this, ad);
    // The handlers are handed to the ad itself, so a shared pointer in them could keep it alive
    // for good. The expired test matters: with the ad gone and none held, both sides would be null
    // and compare equal.
    std::weak_ptr<svc::IFullScreenAd> weak = ad;
    // Events of an ad that was replaced or destroyed in the meantime are dropped.
    auto current = [this, &f, weak] { return !weak.expired() && weak.lock() == f.held(*this); };
    svc::FullScreenContentEvents ev;
    ev.paid = gate_.OnMain([this, current](const svc::AdValue& v) {
        if (current()) ReportAdmob(v);
    });
    ev.impressionRecorded = gate_.OnMain([current, &f] {
        if (current()) eng::Debug::Log(f.impressionLog);
    });
    ev.clicked = gate_.OnMain([current, &f] {
        if (current()) eng::Debug::Log(f.clickedLog);
    });
    ev.opened = gate_.OnMain([this, current, &f] {
        if (!current()) return;
        eng::Debug::Log(f.openedLog);
        // Keeps the watchdog from dropping the claim. The clock is not held here, unlike for the
        // MAX rows with holdsClock.
        AnswerShow(f.slot);
    });
    ev.closed = gate_.OnMain([this, current, &f] {
        if (!current()) return;
        eng::Debug::Log(f.closedLog);
        // Released now and not with the destroy 0.3 s later, so the full-screen flag falls as soon
        // as the ad closes.
        ReleaseShow(f.slot);
        StartCoroutine(ReloadAdmob(f));
    });
    ev.failed = gate_.OnMain([this, current, &f](const svc::AdError& e) {
        if (!current()) return;
        eng::Debug::LogError(f.failedLog + e.ToString());
        ReleaseShow(f.slot);
        StartCoroutine(ReloadAdmob(f));
    });
    ad->SetEvents(std::move(ev));
}

// Replaces a spent ad after short pauses around its destruction. The row is taken by reference
// across the waits, which works because the rows are static.
eng::Routine AdmobVsMaxMediationManager::ReloadAdmob(const AdmobFormat& f) {
    if (!isInit || this->*f.loading) co_return;
    // Held through both waits so that a MAX price arriving meanwhile does not start a second load.
    this->*f.loading = true;
    co_await eng::WaitForSecondsRealtime{0.3f};
    DestroyAdmob(f);
    co_await eng::WaitForSecondsRealtime{0.1f};
    // Must be cleared before LoadAdmob, which returns at once while it is set.
    this->*f.loading = false;
    // With floors 5, 10 and 15, a last Value of 10 and add 1, the target is 10 x 1000 + 1 = 10001;
    // no floor reaches it, so 15 is loaded.
    LoadAdmob(f, this->*f.value);  // v = the last floor's Value: the highest floor qualifies
}

void AdmobVsMaxMediationManager::DestroyAdmob(const AdmobFormat& f) {
    // A local owner keeps the ad alive until the manager has let go of it.
    AdmobFormat::Ad ad = f.held(*this);
    if (!ad) return;
    ad->Destroy();
    f.keep(*this, nullptr);
    ReleaseAll(f.slot);  // a destroyed ad never reports its close
}

// ---------------------------------------------------------------------------
// Show bookkeeping: every show call claims its format; only that format's
// closed / failed answer gives the claim (and the format's clock hold) back.

void AdmobVsMaxMediationManager::ClaimShow(Slot s) {
    // Ids rise with each show across all formats: the watchdog finds its claim by id, as positions
    // shift when others leave, and showOwners sorts by it.
    const int id = nextClaim_++;
    slots_[s].claims.push_back({id, false});
    SyncShowingFlag();
    StartCoroutine(ShowWatchdog(s, id));
}

// SDK answers carry no claim id, so the oldest unanswered claim of the format is taken to be the
// one displayed.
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
    // The hold lasts until the last claim is gone: with two claims, the first close keeps the
    // clock stopped and the second frees it. If the watchdog had already dropped the claim of an
    // ad displayed late, the queue is empty and the close still removes the hold.
    if (st.claims.empty() && st.hold) {
        eng::Time::RemoveHold(*st.hold);
        st.hold.reset();
    }
    SyncShowingFlag();
}

// For when no further answers are expected: drops all claims of the format at once, where
// ReleaseShow drops one per answer.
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

// Drops a claim whose show the SDK left unanswered, since isShowingAds would otherwise stay set
// and block further shows.
eng::Routine AdmobVsMaxMediationManager::ShowWatchdog(Slot s, int claim) {
    co_await eng::WaitForSecondsRealtime{kShowAnswerTimeout};
    auto& claims = slots_[s].claims;
    auto it = std::find_if(claims.begin(), claims.end(), [claim](const Claim& c) { return c.id == claim; });
    // Claim missing: the show has already ended. Claim answered: the ad is on screen, however long
    // it runs, and its close will release it.
    if (it == claims.end() || it->answered) co_return;
    // The clock hold is left alone, because it is taken together with the answer this claim did
    // not get.
    claims.erase(it);
    eng::Debug::LogError(std::string(SlotName(s)) + " show got no answer within " +
                         std::to_string(static_cast<int>(kShowAnswerTimeout)) + " s; the full-screen flag is released");
    SyncShowingFlag();
}

// With an ad control its flag is the reference, kept up to date by SyncShowingFlag after each
// change of claims; without one the claims are counted directly.
bool AdmobVsMaxMediationManager::showingAds() const {
    if (AdsControl::Instance) return AdsControl::Instance->isShowingAds;
    for (const SlotState& st : slots_)
        if (!st.claims.empty()) return true;
    return false;
}

void AdmobVsMaxMediationManager::SyncShowingFlag() {
    if (!AdsControl::Instance) return;
    // Computed over all slots, so the close of one format does not clear the flag while another
    // still has a claim.
    bool any = false;
    for (const SlotState& st : slots_) any = any || !st.claims.empty();
    AdsControl::Instance->isShowingAds = any;
}

std::vector<std::string> AdmobVsMaxMediationManager::showOwners() const {
    std::vector<std::pair<int, std::string>> all;
    for (int s = 0; s < SlotCount; ++s)
        for (const Claim& c : slots_[s].claims) all.emplace_back(c.id, SlotName(s));
    // Sorting by claim id puts the names in the order the shows were requested, across formats.
    // Ids are unique, so the name does not decide.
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
    // AdMob gives the value in millionths: 12500 micros become 0.0125, the same scale as the MAX
    // revenue. Unit, format and network are passed as empty strings.
    FirebaseEvent::LogEventAdsImpresstion(admobAdapterForAdjust, "", "", static_cast<double>(value.valueMicros) / 1e6,
                                          "");
}

}  // namespace pp
