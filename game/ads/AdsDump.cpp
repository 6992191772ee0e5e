// The `ads` section of the runner's --dump document: what the ad stack is
// doing now.
//   isShowingAds, isInit (the control is open), the placements' requests,
//   max      {initStarted, interstitialReady, rewardedReady, appOpenReady,
//             bannerShown, retry attempts}
//   admob    {initialised, interstitialLoaded/CanShow, rewardedLoaded/CanShow,
//             valueFAAdmob, valueRWAdmob, loading flags}
//   interval {lastTime, now, sinceLast}   game seconds
//   days     {toDay, countDay}
//   remote   {isDataFetched, isFirebaseInitialized (second component),
//             and the keys the table marks as dumped: isShowOpenAds, isMREC, isBannerAdv}
//   timeHolds
// Absent parts of the stack read as null.
#include <nlohmann/json.hpp>

#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "engine/runtime/DumpSections.h"
#include "game/ads/AdmobVsMaxMediationManager.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdsManager.h"
#include "game/ads/RemoteConfig.h"
#include "game/ads/RemoteConfigController.h"
#include "game/ads/RemoteRead.h"
#include "services/Services.h"

namespace pp {

namespace {

using Json = nlohmann::json;

// Readiness is asked of the SDK live, at the moment of the dump. The empty() test comes first in
// each pair, so a format without an identifier reads false and the SDK is not queried for it.
Json MaxPart(const AdmobVsMaxMediationManager& m) {
    svc::IMaxSdk& max = svc::Services::max();
    return {{"initStarted", m.initMax},
            {"interstitialReady", !m.idFAMax.empty() && max.IsInterstitialReady(m.idFAMax)},
            {"rewardedReady", !m.idRWMax.empty() && max.IsRewardedAdReady(m.idRWMax)},
            {"appOpenReady", !m.idOpenAds.empty() && max.IsAppOpenAdReady(m.idOpenAds)},
            {"bannerShown", m.isShowingBanner},
            {"faValueMax", m.FaValueMax()},
            {"rwValueMax", m.RwValueMax()},
            {"retry", {{"appOpen", m.openAdsRetryAttempt},
                       {"interstitial", m.interstitialRetryAttempt},
                       {"rewarded", m.rewardedRetryAttempt}}}};
}

// Loaded and CanShow are separate because an ad object can be held and still refuse to show. The
// null test before each CanShowAd() call makes a missing ad read false instead of dereferencing a
// null pointer.
Json AdmobPart(const AdmobVsMaxMediationManager& m) {
    return {{"initialised", m.isInit},
            {"interstitialLoaded", m.interstitialAd != nullptr},
            {"interstitialCanShow", m.interstitialAd && m.interstitialAd->CanShowAd()},
            {"rewardedLoaded", m.rewardedAd != nullptr},
            {"rewardedCanShow", m.rewardedAd && m.rewardedAd->CanShowAd()},
            {"valueFAAdmob", m.valueFAAdmob},
            {"valueRWAdmob", m.valueRWAdmob},
            {"loadingFA", m.isLoadingFAAdmob},
            {"loadingRW", m.isLoadingRWAdmob}};
}

Json AdsSection() {
    // Every part starts as null, or as an empty array or object, and is overwritten only if its
    // component exists. Keys that are not listed here, such as owners and bannerConfigured, are
    // missing altogether when their component is absent.
    Json j = {{"isShowingAds", nullptr}, {"isInit", nullptr}, {"max", nullptr},    {"admob", nullptr},
              {"interval", nullptr},     {"requests", Json::array()},              {"placements", Json::object()},
              {"ownAdAway", nullptr},    {"remote", nullptr}};
    if (const AdsControl* c = AdsControl::Instance) {
        j["isShowingAds"] = c->isShowingAds;
        if (const AdmobVsMaxMediationManager* m = c->admobVsMaxMediationManager.get()) j["owners"] = m->showOwners();
        // This key holds isOpen(), not the isInit field: after a malformed document the field is
        // true but the dump shows false.
        j["isInit"] = c->isOpen();
        if (const AdmobVsMaxMediationManager* m = c->admobVsMaxMediationManager.get()) {
            j["max"] = MaxPart(*m);
            j["admob"] = AdmobPart(*m);
        }
    }
    if (const AdsManager* a = AdsManager::instance) {
        // lastTime is on the game clock, so now must be too: lastTime 40 and now 65 give sinceLast
        // 25. The time of each request below is in real seconds and cannot be compared with these.
        const double now = eng::Time::timeAsDouble();
        j["interval"] = {{"lastTime", a->lastTime}, {"now", now}, {"sinceLast", now - a->lastTime}};
        j["ownAdAway"] = a->ownAdAway();
        for (const AdsManager::Request& r : a->requests())
            j["requests"].push_back({{"kind", r.kind}, {"placement", r.placement}, {"time", r.time}, {"passed", r.passed}});
        for (const auto& [name, info] : a->structAds.StructAds)
            j["placements"][name] = {{"IsShow", info.IsShow}, {"TimeShow", eng::FloatJson(info.TimeShow)},
                                     {"LevelUnlock", info.LevelUnlock}};
        j["bannerConfigured"] = a->structAds.ConfigBanner.IsShow;
    }
    // Read straight from the stored preferences, so the day counter is reported even when there is
    // no AdsManager.
    j["days"] = {{"toDay", eng::Prefs::GetInt("toDay", 0)}, {"countDay", eng::Prefs::GetInt("countDay", 0)}};
    if (const RemoteConfig* rc = RemoteConfig::instance) {
        // Without a controller the second entry is null rather than false. Both arms are wrapped
        // in Json because the conditional operator needs a common type.
        j["remote"] = {{"isDataFetched", rc->isDataFetched},
                       {"isFirebaseInitialized", RemoteConfigController::instance
                                                     ? Json(RemoteConfigController::instance->isFirebaseInitialized)
                                                     : Json(nullptr)}};
        for (const RemoteKey<RemoteConfig>& k : RemoteConfig::Keys()) {
            if (!k.dumped) continue;
            // isInt() has to agree with the kind of member pointer held in the field, since
            // std::get throws when asked for the other one.
            if (k.isInt()) j["remote"][k.name] = rc->*std::get<int RemoteConfig::*>(k.field);
            else j["remote"][k.name] = rc->*std::get<std::string RemoteConfig::*>(k.field);
        }
    }
    j["timeHolds"] = eng::Time::holdCount();
    return j;
}

// The constant exists for its initialiser, which registers the section during static
// initialisation. Only the function is handed over, so the values are read when the section is
// built, not here.
const bool kAdsDumpRegistered = [] {
    eng::AddDumpSection("ads", AdsSection);
    return true;
}();

}  // namespace

}  // namespace pp
