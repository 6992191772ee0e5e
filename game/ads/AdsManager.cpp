/*
 * Decides when an ad may be asked for and passes the request to the ad stack through a replaceable
 * table of functions. StartInit opens the stack first and then reads the placement table that
 * interstitial requests are checked against. Each full-screen request also sets a mark, shared by
 * Update and OnApplicationPause, so that coming back from one of our own ads does not trigger an
 * app-open ad. App-open ads are asked for once by a timer after start and again on other returns
 * to the foreground, both subject to a remote switch.
 */
#include "game/ads/AdsManager.h"

#include <utility>

#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdmobVsMaxMediationManager.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdsJson.h"
#include "game/ads/MREC_Controller.h"
#include "game/ads/RemoteConfig.h"
#include "game/native/NativeFull.h"
#include "services/Services.h"
#include "game/ads/AdsStartup.h"

namespace pp {

AdsManager* AdsManager::instance = nullptr;

// Remote configuration starts the ad stack through this entry point.
void StartAdStack(std::string data, std::string structAds, int enableAdjust) {
    if (AdsManager::instance) AdsManager::instance->StartInit(std::move(data), std::move(structAds), enableAdjust);
    else eng::Debug::LogError("StartAdStack: there is no AdsManager; the ad stack is not started");
}

namespace {

// Walks the chain afresh on each call and gives null at the first absent link, so callers only
// need to test the result.
MREC_Controller* Mrec() {
    AdsControl* c = AdsControl::Instance;
    if (!c || !c->admobVsMaxMediationManager) return nullptr;
    return c->admobVsMaxMediationManager->m_mrecController.get();
}
bool ControlOpen() { return AdsControl::Instance && AdsControl::Instance->isOpen(); }
bool ControlShowing() { return AdsControl::Instance && AdsControl::Instance->isShowingAds; }
void ControlInit(const std::string& data) {
    if (AdsControl::Instance) AdsControl::Instance->Init(data);
    else eng::Debug::LogError("AdsManager: there is no AdsControl; the mediation configuration is not read");
}
void ControlShowFA() {
    if (AdsControl::Instance) AdsControl::Instance->ShowFAAds();
}
void ControlShowReward(std::function<void()> done) {
    if (AdsControl::Instance) AdsControl::Instance->ShowReward(std::move(done));
}
void ControlShowBanner() {
    if (AdsControl::Instance) AdsControl::Instance->ShowBanner();
}
void ControlShowOpenAds() {
    if (AdsControl::Instance) AdsControl::Instance->ShowOpenAds();
}
int RemoteShowOpenAds() { return RemoteConfig::Switch(&RemoteConfig::isShowOpenAds); }
int RemoteMrec() { return RemoteConfig::Switch(&RemoteConfig::isMREC); }
void MrecShow() {
    if (MREC_Controller* m = Mrec()) m->ShowMREC();
}
void MrecHide() {
    if (MREC_Controller* m = Mrec()) m->HideMREC();
}

// The entries look up their singletons when called, not when the table is built. The table can
// therefore be made before the components exist and keeps working if AdsControl::Instance changes.
AdsManager::Stack RealStack() {
    AdsManager::Stack s;
    s.isOpen = ControlOpen;
    s.init = ControlInit;
    s.showInterstitial = ControlShowFA;
    s.showReward = ControlShowReward;
    s.showBanner = ControlShowBanner;
    s.showOpenAds = ControlShowOpenAds;
    s.isShowingAds = ControlShowing;
    s.isShowOpenAds = RemoteShowOpenAds;
    s.isMREC = RemoteMrec;
    s.showMREC = MrecShow;
    s.hideMREC = MrecHide;
    return s;
}

}  // namespace

ENG_REFLECT(AdsManager) {
    r.field("adjustObj", &AdsManager::adjustObj);
    r.field("_appceptShowAds", &AdsManager::_appceptShowAds);
    r.field("isRemoveAds", &AdsManager::isRemoveAds);
    r.field("lastTime", &AdsManager::lastTime);
    r.field("isNA", &AdsManager::isNA);
    r.method("ShowInterstialAt", &AdsManager::ShowInterstialAt);
    r.method("ShowBanner", &AdsManager::ShowBanner);
    r.method("HideBanner", &AdsManager::HideBanner);
    r.validator([](const AdsManager& a, const auto& report) {
        // StartInit activates this object only when attribution is enabled; one already active in
        // the scene would start it regardless of that setting.
        if (a.adjustObj && a.adjustObj->activeSelf())
            report("adjustObj", "'" + a.adjustObj->path() + "' must be inactive: it starts attribution when enabled");
    });
}

const char* AdsManager::PositionName(PositionAds p) {
    // A value without a name becomes "?", so callers can build a std::string from the result
    // without a null check.
    const char* n = eng::EnumTraits<PositionAds>::info().NameOf(static_cast<int64_t>(p));
    return n ? n : "?";
}

AdsManager::Stack& AdsManager::stack() {
    // Built on first use and returned by reference, so single entries can be swapped. ResetStack
    // assigns into the same object, which keeps references already taken valid.
    static Stack s = RealStack();
    return s;
}

void AdsManager::ResetStack() { stack() = RealStack(); }

void AdsManager::Awake() {
    eng::SceneSingleton<AdsManager>::Claim(instance, *this, eng::SecondInstance::DestroysItsObject);
}

void AdsManager::OnDestroy() {
    eng::SceneSingleton<AdsManager>::Release(instance, *this);
}

void AdsManager::Start() {
    // An instance that is not the registered one must not start a second app-open timer.
    if (instance != this) return;
    CountDay();
    StartCoroutine(OpenAdTimer());
}

// Counts the days the game was opened on: only the day of the month is kept,
// so the same day of another month counts as the same day.
void AdsManager::CountDay() {
    const int today = eng::LocalDateTime::Now().day;
    // The default 0 is no day of the month, so the very first launch always counts and brings
    // countDay to 1. With toDay 14 and countDay 3, opening on the 15th stores 4 and 15; opening
    // again that day changes nothing.
    if (eng::Prefs::GetInt("toDay", 0) != today) {
        eng::Prefs::SetInt("countDay", eng::Prefs::GetInt("countDay", 0) + 1);
        eng::Prefs::SetInt("toDay", today);
    }
}

eng::Routine AdsManager::OpenAdTimer() {
    co_await eng::WaitForSecondsRealtime{kOpenAdDelay};
    // The switch is read after the wait, so a value that arrives during those seconds still takes
    // effect.
    if (stack().isShowOpenAds() == 1) {
        stack().showOpenAds();
        AskedFullscreen();
    }
}

void AdsManager::StartInit(std::string data, std::string strucAds, int enableAdjust) {
    // Must come before the ShowBanner call below, because the control forwards a banner request
    // only once it is open.
    stack().init(data);

    std::string why;
    StructAdsConfig read;
    switch (ReadAdsJson(strucAds, read, &why)) {
        // The whole table is replaced, never merged: placements missing from the new document are
        // gone.
        case JsonDoc::Value: structAds = std::move(read); break;
        case JsonDoc::Malformed:
            eng::Debug::LogError("AdsManager: the placement table does not parse (" + why + "); no placement shows");
            structAds = {};
            break;
        case JsonDoc::Empty:
        case JsonDoc::NoObject: structAds = {}; break;
    }

    if (structAds.ConfigBanner.IsShow) ShowBanner();
    if (enableAdjust == 1) {
        if (adjustObj) adjustObj->SetActive(true);
        else eng::Debug::LogError("AdsManager: adjustObj is not set; attribution is not started");
    }
    LogEventScreen("Splash");
}

void AdsManager::ShowInterstial(PositionAds position) {
    const char* name = PositionName(position);
    eng::Debug::Log(std::string("inter ads: ") + name);
    Request req{"interstitial", name, eng::Time::realtimeAsDouble(), false};
    const auto it = structAds.StructAds.find(name);  // placement keys are exact
    if (it != structAds.StructAds.end() && it->second.IsShow) {
        // Both values are game time, and the comparison below is strict. With TimeShow 30 and
        // lastTime 100, a request at 130 is refused and one at 130.5 passes. Until an interstitial
        // has closed, lastTime is normally 0, so the first one has to wait out its interval as
        // well.
        const double since = eng::Time::timeAsDouble() - lastTime;
        req.passed = static_cast<double>(it->second.TimeShow) < since;
    }
    // Recorded before the early return, so refused requests are listed too.
    requests_.push_back(req);
    if (!req.passed) return;
    stack().showInterstitial();
    // passed only means the request was handed on; the stack may still have nothing ready. Setting
    // the mark anyway does no lasting harm, as Update drops it when nothing is showing.
    AskedFullscreen();
}

void AdsManager::ShowInterstialAt(int position) {
    const auto& info = eng::EnumTraits<PositionAds>::info();
    // Checked before the cast, so only declared placements get through: 0 is play_btn, 18 is
    // uisetting_vibration, and 19 is rejected.
    if (!info.NameOf(position)) {
        eng::Debug::LogError("AdsManager: no placement number " + std::to_string(position) + "; nothing shown");
        return;
    }
    ShowInterstial(static_cast<PositionAds>(position));
}

void AdsManager::ShowRewardVideo(std::function<void()> done) {
    requests_.push_back({"rewarded", "", eng::Time::realtimeAsDouble(), false});
    // Rewarded requests skip the placement table and the interval. The callback is passed on even
    // while the stack is closed, because the control keeps it, but the mark is set only if the
    // stack was open, since otherwise no ad can have taken the app away.
    const bool open = stack().isOpen();
    stack().showReward(std::move(done));
    if (open) AskedFullscreen();
}

void AdsManager::ShowBanner() { stack().showBanner(); }

void AdsManager::HideBanner() {}  // the banner stays once shown

void AdsManager::ShowMREC() {
    if (stack().isMREC() == 1) stack().showMREC();
}

void AdsManager::HideMREC() {
    if (stack().isMREC() == 1) stack().hideMREC();
}

void AdsManager::LogEventScreen(const std::string& name) {
    svc::Services::analytics().LogEvent(svc::kEventScreenView, {{svc::kParamScreenName, name},
                                                               {svc::kParamScreenClass, std::string(kScreenClass)}});
}

void AdsManager::LogEventFirebase(const std::string& name) { svc::Services::analytics().LogEvent(name); }

void AdsManager::LogEventParameter(const std::string& name, const std::string& param, int64_t value) {
    svc::Services::analytics().LogEvent(name, {{param, value}});
}

// A full-screen show of ours sends the app to the background and back; that
// return must not show an app-open ad over the game (or chain one app-open
// after another). A show that never took the app away (nothing ready, a
// display failure, an ad that does not background the app) clears the mark
// once the ad stack shows nothing.
void AdsManager::AskedFullscreen() {
    // A request made while our ad already took the app away keeps that mark:
    // the coming return is still from our own ad.
    ownAdAway_ = true;
}

void AdsManager::Update() {
    // Drops the mark of a request that led to no ad. It relies on isShowingAds() staying true from
    // the request until the app is paused; once wentAway_ is set, only the return to the
    // foreground clears the mark.
    if (ownAdAway_ && !wentAway_ && !stack().isShowingAds()) ownAdAway_ = false;
}

void AdsManager::OnApplicationPause(bool paused) {
    eng::Debug::Log("Pause");
    if (paused) {
        // Records that the app left while our request was out, which stops Update from clearing
        // the mark before the return. For an interstitial the sequence is: request sets
        // ownAdAway_, pause sets wentAway_, resume clears both and asks for no app-open ad.
        if (ownAdAway_) wentAway_ = true;
        if (NativeFull::instance && NativeFull::instance->configEnabled()) NativeFull::instance->ActiveNA();
        return;
    }
    if (ownAdAway_) {
        // Both flags are cleared together, so one request suppresses a single return and the next
        // one can ask for an app-open ad again.
        ownAdAway_ = wentAway_ = false;
        eng::Debug::Log("AdsManager: back from our own full-screen ad; no app-open ad");
        return;
    }
    if (stack().isShowOpenAds() == 1) {
        stack().showOpenAds();
        AskedFullscreen();
    }
}

}  // namespace pp
