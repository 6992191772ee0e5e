/*
 * Chooses the mediation document, starts the mediation from it and forwards the game's ad
 * requests. Init takes the served text if it parses, or falls back to the stored copy and then the
 * built-in text, and hands the record's fields to the manager. Show requests pass only while
 * isOpen() holds. Rewards take another path: ShowReward parks a callback, the SDK's reward
 * callback raises the shared atomic flag, and Update consumes both on the main thread.
 */
#include "game/ads/AdsControl.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdmobVsMaxMediationManager.h"
#include "game/ads/AdsJson.h"
#include "game/ads/AdsManager.h"

namespace pp {

AdsControl* AdsControl::Instance = nullptr;

ENG_REFLECT(AdsControl) {
    r.field("defaultData", &AdsControl::defaultData);
    r.field("nameDefaultData", &AdsControl::nameDefaultData);
    r.field("admobVsMaxMediationManager", &AdsControl::admobVsMaxMediationManager).required();
    r.validator([](const AdsControl& a, const auto& report) {
        DataAdsMediationConfig probe;
        std::string why;
        // Only Malformed is reported, so a blank or "null" built-in text passes this check.
        if (ReadAdsJson(a.defaultData, probe, &why) == JsonDoc::Malformed)
            report("defaultData", "the built-in mediation configuration does not parse: " + why);
    });
}

void AdsControl::Awake() { eng::SceneSingleton<AdsControl>::Claim(Instance, *this, eng::SecondInstance::TakesOver); }

void AdsControl::OnDestroy() {
    eng::SceneSingleton<AdsControl>::Release(Instance, *this);
}

void AdsControl::Init(std::string data) {
    eng::Debug::Log(data);
    // The first non-empty text closes Init for good, even when that text was malformed.
    if (isInit) return;
    eng::Debug::Log("1");

    // The stored last good copy, or the built-in one.
    auto readStored = [this] {
        // Parsing goes into a local record, so the member is replaced only by a complete one;
        // every other outcome empties it.
        DataAdsMediationConfig stored;
        std::string why;
        switch (ReadAdsJson(eng::Prefs::GetString(nameDefaultData, defaultData), stored, &why)) {
            case JsonDoc::Value: dataAdsMediationConfig = std::move(stored); break;
            case JsonDoc::Malformed:
                dataAdsMediationConfig.reset();
                eng::Debug::LogError("Stored mediation configuration '" + nameDefaultData + "' does not parse: " + why);
                break;
            default: dataAdsMediationConfig.reset(); break;
        }
    };

    // An empty text still starts the manager below if the stored record parses, but isOpen() stays
    // false and show requests are dropped. Init("") followed by Init(text) can therefore reach the
    // manager's Init twice.
    if (data.empty()) {
        readStored();  // isInit stays false: a later Init with a text still opens the control
    } else {
        eng::Debug::Log("2");
        DataAdsMediationConfig served;
        std::string why;
        switch (ReadAdsJson(data, served, &why)) {
            case JsonDoc::Value:
                eng::Debug::Log(served.IdFA);
                // Stored only after it has parsed, so a malformed document cannot replace the last
                // good copy.
                eng::Prefs::SetString(nameDefaultData, data);
                dataAdsMediationConfig = std::move(served);
                break;
            case JsonDoc::Empty:
            case JsonDoc::NoObject: readStored(); break;
            case JsonDoc::Malformed:
                // No ads this run; the stored copy stays for the next one.
                dataAdsMediationConfig.reset();
                eng::Debug::LogError("Mediation configuration does not parse: " + why);
                break;
        }
        isInit = true;
    }

    if (!dataAdsMediationConfig) return;
    if (!admobVsMaxMediationManager) {
        eng::Debug::LogError("AdsControl: no mediation manager is set; no ads are loaded");
        return;
    }
    const DataAdsMediationConfig& c = *dataAdsMediationConfig;
    admobVsMaxMediationManager->Init(c.IdFA, c.IdRW, c.IdBN, c.IdMRec, c.IdOpenAds, c.ListIDAddValueFA,
                                     c.ListIDAddValueRW, c.ListIDAddValueBN, c.ValueAdd);
    idBanner = admobVsMaxMediationManager->GetIDBanner();
}

void AdsControl::ShowFAAds() {
    if (isOpen() && admobVsMaxMediationManager && admobVsMaxMediationManager->GetFA())
        admobVsMaxMediationManager->ShowForceAds();
}

bool AdsControl::CheckRW() {
    return isOpen() && admobVsMaxMediationManager && admobVsMaxMediationManager->CheckRewardReady();
}

void AdsControl::ShowReward(std::function<void()> action) {
    // Kept before the open test: a request made while nothing can show still replaces the earlier
    // callback.
    rwAction_ = std::move(action);
    if (isOpen() && admobVsMaxMediationManager) admobVsMaxMediationManager->ShowRewarded();
}

void AdsControl::ShowBanner() {
    if (isOpen() && admobVsMaxMediationManager) admobVsMaxMediationManager->ShowBanner();
}

void AdsControl::HiddenBanner() {}  // the banner stays once shown

void AdsControl::ShowOpenAds() {
    if (AdsManager::instance && AdsManager::instance->isNA) {
        AdsManager::instance->isNA = false;  // the player just came back from a native ad
        return;
    }
    if (isOpen() && admobVsMaxMediationManager) admobVsMaxMediationManager->ShowOpenAdIfReady();
}

void AdsControl::Update() {
    // Two rewards before this frame grant one action; a reward with no action pending only clears the flag.
    if (isGetReward_->exchange(false) && rwAction_) {
        // The member is emptied before the call because the action may itself call ShowReward;
        // clearing afterwards would wipe the callback it has just parked.
        auto action = std::move(rwAction_);
        rwAction_ = {};
        action();
    }
}

}  // namespace pp
