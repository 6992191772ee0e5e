/*
 * Runs its own dependency check, load and fetch beside RemoteConfig, with its own key table and
 * fields. Start leads through OnDependencies to InitializeFirebase, whose LoadData builds the
 * level catalogue and sets the event menus' icons before any fetch result is in. When a fetch
 * ends, FetchComplete either has the activated values taken over, saved and passed to the ad
 * stack, or leaves the fields alone; both ways end in FetchDone, which calls the listener.
 * Callbacks run through gate_, which OnDestroy revokes.
 */
#include "game/ads/RemoteConfigController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "game/ads/RemoteConfig.h"
#include "game/ads/RemoteConfigHandOffs.h"
#include "game/ads/RemoteRead.h"
#include "services/Services.h"

namespace pp {

RemoteConfigController* RemoteConfigController::instance = nullptr;

// saga_ and OnFetchDone are not reflected: the first is filled from the key table and the second
// is set by code.
ENG_REFLECT(RemoteConfigController) {
    r.field("isDataFetched", &RemoteConfigController::isDataFetched);
    r.field("isFirebaseInitialized", &RemoteConfigController::isFirebaseInitialized);
    r.field("isShowOpenAds", &RemoteConfigController::isShowOpenAds);
    r.field("lav", &RemoteConfigController::lav);
    r.field("countDayInternet", &RemoteConfigController::countDayInternet);
    r.field("enableAdjust", &RemoteConfigController::enableAdjust);
    r.field("isBannerAdv", &RemoteConfigController::isBannerAdv);
    r.field("isEnableHealthCar", &RemoteConfigController::isEnableHealthCar);
    r.field("ads_config_native", &RemoteConfigController::ads_config_native);
    r.field("dataNetwork", &RemoteConfigController::dataNetwork);
    r.field("ads_config", &RemoteConfigController::ads_config);
    r.field("dataBannerAdv", &RemoteConfigController::dataBannerAdv);
    r.field("dataLevels", &RemoteConfigController::dataLevels);
    r.field("menuManager", &RemoteConfigController::menuManager).required();  // the catalogue built at start
    r.field("menuEventManagers", &RemoteConfigController::menuEventManagers);
    r.readonly("dependencyStatus", &RemoteConfigController::dependencyStatusName);
    r.validator([](const RemoteConfigController& c, const auto& report) {
        // Each empty slot is reported under its own index, the same one LoadData names when it
        // skips that slot at run time.
        for (std::size_t i = 0; i < c.menuEventManagers.size(); ++i)
            if (!c.menuEventManagers[i])
                report("menuEventManagers[" + std::to_string(i) + "]", "the event menu is not set");
        if (!c.GetComponent<RemoteConfig>())
            report("RemoteConfig", "must sit on the same object as RemoteConfigController");
    });
}

namespace {
// A stand-in document for the key "saga": placeholder ids and switches and a
// link that is never opened. Registered as the default, taken over after a
// fetch, never saved.
constexpr const char* kDefaultSaga =
    R"({"inter_id":"sim-inter-0000","reward_id":"sim-reward-0000","banner_id":"sim-banner-0000",)"
    R"("enable_ads":1,"show_rate":0,"link":"https://example.invalid/"})";
}  // namespace

// The table sits inside the member function because it names the private saga_, which a table at
// namespace scope could not. Its static storage keeps the returned span valid after the call.
std::span<const RemoteKey<RemoteConfigController>> RemoteConfigController::Keys() {
    using C = RemoteConfigController;
    // Remote key, field, mirror, preference key, built-in value, fallback. No
    // isMREC and no ads_config_native_full here; isBannerAdv falls back to 0.
    // The level list keeps the scene's value until a fetch; "saga" is never saved.
    static constexpr RemoteKey<C> keys[] = {
        {"isShowOpenAds", &C::isShowOpenAds, Mirror::Always, "isShowOpenAds", 0, 0},
        {"lav", &C::lav, Mirror::Always, "lav", 0, 0},
        {"countDayInternet", &C::countDayInternet, Mirror::Always, "countDayInternet", 2, 0},
        {"enableAdjust", &C::enableAdjust, Mirror::Always, "enableAdjust", 0, 0},
        {"isBannerAdv", &C::isBannerAdv, Mirror::Always, "isBannerAdv", 0, 0},
        {"isEnableHealthCar", &C::isEnableHealthCar, Mirror::Always, "isEnableHealthCar", 1, 1},
        {"ads_config_native", &C::ads_config_native, Mirror::Always, "ads_config_native"},
        {"dataNetwork", &C::dataNetwork, Mirror::Always, "dataNetwork"},
        {"ads_config", &C::ads_config, Mirror::Always, "ads_config"},
        {"dataBannerAdv", &C::dataBannerAdv, Mirror::Always, "dataBannerAdv"},
        {"dataLevels", &C::dataLevels, Mirror::None, nullptr},
        {"saga", &C::saga_, Mirror::None, nullptr, 0, 0, kDefaultSaga},
    };
    return keys;
}

// Gives the integer switches their first values, as they have no initialisers in the class; each
// needs a row in Keys().
RemoteConfigController::RemoteConfigController() { remote_keys::ApplyBuiltIns(Keys(), *this); }

void RemoteConfigController::Awake() {
    eng::SceneSingleton<RemoteConfigController>::Claim(instance, *this, eng::SecondInstance::TakesOver);
}

void RemoteConfigController::OnDestroy() {
    // Pending callbacks capture this, so they are cut off before the instance pointer is released.
    gate_.Revoke();
    eng::SceneSingleton<RemoteConfigController>::Release(instance, *this);
}

void RemoteConfigController::Start() {
    svc::Services::remoteConfig().CheckAndFixDependenciesAsync(
        gate_.OnMain([this](svc::DependencyStatus status) { OnDependencies(status); }));
}

void RemoteConfigController::OnDependencies(svc::DependencyStatus status) {
    dependencyStatus = status;
    // A failed check ends the chain here: nothing is loaded, the catalogue is not built by this
    // component, and OnFetchDone is not called because no fetch takes place.
    if (status != svc::DependencyStatus::Available) {
        eng::Debug::LogError("Could not resolve all Firebase dependencies: " + std::string(svc::Name(status)));
        return;
    }
    eng::Debug::Log("1");
    InitializeFirebase();
}

void RemoteConfigController::InitializeFirebase() {
    eng::Debug::Log("2");
    LoadData();
    svc::Services::remoteConfig().SetDefaultsAsync(remote_keys::Defaults(Keys(), *this));
    eng::Debug::Log("RemoteConfig configured and ready!");
    // Set before the fetch begins, so it says nothing about served values; isDataFetched turns
    // true once those are taken over.
    isFirebaseInitialized = true;
    FetchDataAsync();
}

// Does more than read prefs: it is the one place where this component hands on the level list and
// sets the menu icons. A list served later reaches dataLevels in RefrectProperties but is not
// passed on from there. Calling this again repeats both hand-offs.
void RemoteConfigController::LoadData() {
    eng::Debug::Log("3");
    remote_keys::Load(Keys(), *this);
    // The level list is the scene's value, never a stored one.
    eng::Debug::Log("DataLevel: " + dataLevels);
    ConvertLevels(dataLevels);
    const RemoteConfigHandOffs& h = RemoteConfigHandOffs::Current();
    // An empty slot is logged and skipped, so the menus after it still get their icon.
    for (std::size_t i = 0; i < menuEventManagers.size(); ++i) {
        if (AdIconReceiver* m = menuEventManagers[i].get()) {
            h.setIconAd(*m);
        } else {
            eng::Debug::LogError("RemoteConfigController: menuEventManagers[" + std::to_string(i) + "] is not set");
        }
    }
}

// Only Mirror::Always rows are written, which leaves out dataLevels and saga_; both have no
// preference key. Unlike RemoteConfig::SaveData this hands nothing on.
void RemoteConfigController::SaveData() { remote_keys::Save(Keys(), *this, Mirror::Always); }

void RemoteConfigController::FetchDataAsync() {
    svc::Services::remoteConfig().FetchAsync(0, gate_.OnMain([this](svc::TaskOutcome outcome) { FetchComplete(outcome); }));
}

// FetchDone is reached on one path only: inside the activation callback, or directly when nothing
// was activated. The early return keeps the listener from being called a second time, and before
// the new values are in.
void RemoteConfigController::FetchComplete(svc::TaskOutcome outcome) {
    LogFetchOutcome(outcome);
    // Taken over once the activation is done; listeners hear of it after that.
    if (ActivateIfFetched(gate_, [this] {
            RefrectProperties();
            FetchDone();
        }))
        return;
    FetchDone();
}

void RemoteConfigController::FetchDone() {
    if (!OnFetchDone) return;
    // Assigning to OnFetchDone during the call would destroy the callable that is running, along
    // with its captures; the copy keeps it alive until it returns. The listener is not cleared, so
    // another fetch calls it again.
    auto done = OnFetchDone;  // the listener may replace itself
    done();
}

void RemoteConfigController::RefrectProperties() {
    remote_keys::TakeServed(Keys(), *this, svc::Services::remoteConfig());
    SaveData();
    isDataFetched = true;
    eng::Debug::Log("RemoteConfig Init Complete");
    // The only ad start in this component, so after a failed fetch it is left to RemoteConfig.
    // When both components take over served values, the hand-off is called by each with its own
    // copy of the settings.
    RemoteConfigHandOffs::Current().startAdStack(dataNetwork, ads_config, enableAdjust);
}

// Without a menuManager only the catalogue is skipped; LoadData still goes on to the event menus.
void RemoteConfigController::ConvertLevels(const std::string& levels) {
    if (!menuManager) {
        eng::Debug::LogError("RemoteConfigController: menuManager is not set; the level catalogue is not built");
        return;
    }
    RemoteConfigHandOffs::Current().convertDataLevels(*menuManager, levels);
}

std::string RemoteConfigController::dependencyStatusName() const { return std::string(svc::Name(dependencyStatus)); }

}  // namespace pp
