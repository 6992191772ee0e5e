#include "game/ads/RemoteConfigController.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/ads/RemoteConfig.h"
#include "game/ads/RemoteConfigHandOffs.h"
#include "game/ads/RemoteRead.h"
#include "services/Services.h"

namespace pp {

RemoteConfigController* RemoteConfigController::instance = nullptr;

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
    r.field("menuManager", &RemoteConfigController::menuManager);
    r.field("menuEventManagers", &RemoteConfigController::menuEventManagers);
    r.readonly("dependencyStatus", &RemoteConfigController::dependencyStatusName);
    r.validator([](const RemoteConfigController& c, const auto& report) {
        if (!c.menuManager) report("menuManager", "the level catalogue built at start is not set");
        for (std::size_t i = 0; i < c.menuEventManagers.size(); ++i)
            if (!c.menuEventManagers[i])
                report("menuEventManagers[" + std::to_string(i) + "]", "the event menu is not set");
        if (!c.GetComponent<RemoteConfig>())
            report("RemoteConfig", "must sit on the same object as RemoteConfigController");
    });
}

// A stand-in document for the key "saga": placeholder ids and switches and a
// link that is never opened. Registered as the default, taken over after a
// fetch, never saved.
std::string RemoteConfigController::DefaultSaga() {
    return R"({"inter_id":"sim-inter-0000","reward_id":"sim-reward-0000","banner_id":"sim-banner-0000",)"
           R"("enable_ads":1,"show_rate":0,"link":"https://example.invalid/"})";
}

void RemoteConfigController::Awake() { instance = this; }

void RemoteConfigController::OnDestroy() {
    gate_.Revoke();
    if (instance == this) instance = nullptr;
}

void RemoteConfigController::Start() {
    svc::Services::remoteConfig().CheckAndFixDependenciesAsync(
        gate_.OnMain([this](svc::DependencyStatus status) { OnDependencies(status); }));
}

void RemoteConfigController::OnDependencies(svc::DependencyStatus status) {
    dependencyStatus = status;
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
    std::map<std::string, svc::DefaultValue> defaults{
        {"isShowOpenAds", int64_t{isShowOpenAds}},
        {"lav", int64_t{lav}},
        {"countDayInternet", int64_t{countDayInternet}},
        {"enableAdjust", int64_t{enableAdjust}},
        {"isBannerAdv", int64_t{isBannerAdv}},
        {"isEnableHealthCar", int64_t{isEnableHealthCar}},
        {"ads_config_native", ads_config_native},
        {"dataNetwork", dataNetwork},
        {"ads_config", ads_config},
        {"dataBannerAdv", dataBannerAdv},
        {"dataLevels", dataLevels},
        {"saga", saga_},
    };
    svc::Services::remoteConfig().SetDefaultsAsync(std::move(defaults));
    eng::Debug::Log("RemoteConfig configured and ready!");
    isFirebaseInitialized = true;
    FetchDataAsync();
}

void RemoteConfigController::LoadData() {
    using eng::Prefs;
    eng::Debug::Log("3");
    isShowOpenAds = Prefs::GetInt("isShowOpenAds", 0);
    lav = Prefs::GetInt("lav", 0);
    countDayInternet = Prefs::GetInt("countDayInternet", 0);
    enableAdjust = Prefs::GetInt("enableAdjust", 0);
    isBannerAdv = Prefs::GetInt("isBannerAdv", 0);
    isEnableHealthCar = Prefs::GetInt("isEnableHealthCar", 1);
    ads_config_native = Prefs::GetString("ads_config_native", "");
    dataNetwork = Prefs::GetString("dataNetwork", "");
    ads_config = Prefs::GetString("ads_config", "");
    dataBannerAdv = Prefs::GetString("dataBannerAdv", "");
    // The level list is the scene's value, never a stored one.
    eng::Debug::Log("DataLevel: " + dataLevels);
    ConvertLevels(dataLevels);
    const RemoteConfigHandOffs& h = RemoteConfigHandOffs::Current();
    for (std::size_t i = 0; i < menuEventManagers.size(); ++i) {
        if (AdIconReceiver* m = menuEventManagers[i].get()) {
            h.setIconAd(*m);
        } else {
            eng::Debug::LogError("RemoteConfigController: menuEventManagers[" + std::to_string(i) + "] is not set");
        }
    }
}

void RemoteConfigController::SaveData() {
    using eng::Prefs;
    Prefs::SetInt("isShowOpenAds", isShowOpenAds);
    Prefs::SetInt("lav", lav);
    Prefs::SetInt("countDayInternet", countDayInternet);
    Prefs::SetInt("enableAdjust", enableAdjust);
    Prefs::SetInt("isBannerAdv", isBannerAdv);
    Prefs::SetInt("isEnableHealthCar", isEnableHealthCar);
    Prefs::SetString("ads_config_native", ads_config_native);
    Prefs::SetString("dataNetwork", dataNetwork);
    Prefs::SetString("ads_config", ads_config);
    Prefs::SetString("dataBannerAdv", dataBannerAdv);
}

void RemoteConfigController::FetchDataAsync() {
    svc::Services::remoteConfig().FetchAsync(0, gate_.OnMain([this](svc::TaskOutcome outcome) { FetchComplete(outcome); }));
}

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
    auto done = OnFetchDone;  // the listener may replace itself
    done();
}

void RemoteConfigController::RefrectProperties() {
    auto& rc = svc::Services::remoteConfig();
    isShowOpenAds = ReadRemoteInt("isShowOpenAds", rc.GetValue("isShowOpenAds"), isShowOpenAds);
    lav = ReadRemoteInt("lav", rc.GetValue("lav"), lav);
    countDayInternet = ReadRemoteInt("countDayInternet", rc.GetValue("countDayInternet"), countDayInternet);
    enableAdjust = ReadRemoteInt("enableAdjust", rc.GetValue("enableAdjust"), enableAdjust);
    isBannerAdv = ReadRemoteInt("isBannerAdv", rc.GetValue("isBannerAdv"), isBannerAdv);
    isEnableHealthCar = ReadRemoteInt("isEnableHealthCar", rc.GetValue("isEnableHealthCar"), isEnableHealthCar);
    ads_config_native = ReadRemoteText(rc.GetValue("ads_config_native"), ads_config_native);
    dataNetwork = ReadRemoteText(rc.GetValue("dataNetwork"), dataNetwork);
    ads_config = ReadRemoteText(rc.GetValue("ads_config"), ads_config);
    dataBannerAdv = ReadRemoteText(rc.GetValue("dataBannerAdv"), dataBannerAdv);
    dataLevels = ReadRemoteText(rc.GetValue("dataLevels"), dataLevels);
    saga_ = ReadRemoteText(rc.GetValue("saga"), saga_);
    SaveData();
    isDataFetched = true;
    eng::Debug::Log("RemoteConfig Init Complete");
    RemoteConfigHandOffs::Current().startAdStack(dataNetwork, ads_config, enableAdjust);
}

void RemoteConfigController::ConvertLevels(const std::string& levels) {
    if (!menuManager) {
        eng::Debug::LogError("RemoteConfigController: menuManager is not set; the level catalogue is not built");
        return;
    }
    RemoteConfigHandOffs::Current().convertDataLevels(*menuManager, levels);
}

std::string RemoteConfigController::dependencyStatusName() const { return std::string(svc::Name(dependencyStatus)); }

}  // namespace pp
