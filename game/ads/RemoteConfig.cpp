#include "game/ads/RemoteConfig.h"

#include <climits>
#include <cmath>
#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/ads/RemoteConfigController.h"
#include "game/ads/RemoteConfigHandOffs.h"
#include "game/ads/RemoteRead.h"
#include "services/Services.h"

namespace pp {

RemoteConfig* RemoteConfig::instance = nullptr;

namespace {
constexpr const char* kPrefDataLevels = "DataLevels";  // the level list's mirror (capital D)
}  // namespace

ENG_REFLECT(RemoteConfig) {
    r.field("isDataFetched", &RemoteConfig::isDataFetched);
    r.field("isFirebaseInitialized", &RemoteConfig::isFirebaseInitialized);
    r.field("isShowOpenAds", &RemoteConfig::isShowOpenAds);
    r.field("isMREC", &RemoteConfig::isMREC);
    r.field("lav", &RemoteConfig::lav);
    r.field("countDayInternet", &RemoteConfig::countDayInternet);
    r.field("enableAdjust", &RemoteConfig::enableAdjust);
    r.field("isBannerAdv", &RemoteConfig::isBannerAdv);
    r.field("ads_config_native", &RemoteConfig::ads_config_native);
    r.field("ads_config_native_full", &RemoteConfig::ads_config_native_full);
    r.field("dataNetwork", &RemoteConfig::dataNetwork);
    r.field("ads_config", &RemoteConfig::ads_config);
    r.field("dataBannerAdv", &RemoteConfig::dataBannerAdv);
    r.field("dataLevels", &RemoteConfig::dataLevels);
    r.field("menuManager", &RemoteConfig::menuManager);
    r.readonly("dependencyStatus", &RemoteConfig::dependencyStatusName);
    r.validator([](const RemoteConfig& c, const auto& report) {
        if (!c.menuManager) report("menuManager", "the level catalogue the served level list goes to is not set");
        // The ad stack reads this component and ad revenue is gated on the
        // other one: a failed fetch must not leave the ads half configured.
        if (!c.GetComponent<RemoteConfigController>())
            report("RemoteConfigController", "must sit on the same object as RemoteConfig");
    });
}

// --- reading served values --------------------------------------------------

int ReadRemoteInt(const std::string& key, const svc::ConfigValue& value, int current) {
    if (value.source == svc::ConfigValue::ValueSource::Static) return current;
    if (!value.DoubleValue || !std::isfinite(*value.DoubleValue)) {
        eng::Debug::LogError("Remote value '" + key + "' is not a number: '" + LogExcerpt(value.StringValue) +
                             "'; keeping " + std::to_string(current));
        return current;
    }
    const double d = *value.DoubleValue;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::trunc(d));
}

std::string ReadRemoteText(const svc::ConfigValue& value, const std::string& current) {
    if (value.source == svc::ConfigValue::ValueSource::Static) return current;
    return value.StringValue;
}

void LogFetchOutcome(svc::TaskOutcome outcome) {
    switch (outcome) {
        case svc::TaskOutcome::Cancelled: eng::Debug::Log("Fetch canceled."); break;
        case svc::TaskOutcome::Faulted: eng::Debug::Log("Fetch encountered an error."); break;
        case svc::TaskOutcome::Completed: eng::Debug::Log("Fetch completed successfully!"); break;
    }
}

bool ActivateIfFetched(const svc::CallbackGate& gate, std::function<void()> taken) {
    const svc::FetchInfo info = svc::Services::remoteConfig().Info();
    using Status = svc::FetchInfo::LastFetchStatus;
    if (info.lastFetchStatus == Status::Success) {
        svc::Services::remoteConfig().ActivateAsync(gate.OnMain([taken = std::move(taken)](bool) { taken(); }));
        eng::Debug::Log(eng::Format("Remote data loaded and ready (last fetch time {0}).", info.fetchTime.ToString()));
        return true;
    }
    if (info.lastFetchStatus == Status::Pending) {
        eng::Debug::Log("Latest Fetch call still pending.");
    } else if (info.lastFetchFailureReason == svc::FetchInfo::FetchFailureReason::Throttled) {
        eng::Debug::Log("Fetch throttled until " + info.throttledEndTime.ToString());
    } else {
        eng::Debug::Log("Fetch failed for unknown reason");
    }
    return false;
}

std::string LogExcerpt(const std::string& text) {
    constexpr std::size_t kMax = 64;
    if (text.size() <= kMax) return text;
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    return text.substr(0, cut) + "...";
}

// --- lifecycle ----------------------------------------------------------------

void RemoteConfig::Awake() { instance = this; }

void RemoteConfig::OnDestroy() {
    gate_.Revoke();
    if (instance == this) instance = nullptr;
}

void RemoteConfig::Start() {
    svc::Services::remoteConfig().CheckAndFixDependenciesAsync(
        gate_.OnMain([this](svc::DependencyStatus status) { OnDependencies(status); }));
}

void RemoteConfig::OnDependencies(svc::DependencyStatus status) {
    dependencyStatus = status;
    if (status == svc::DependencyStatus::Available) {
        InitializeFirebase();
        return;
    }
    eng::Debug::LogError("Could not resolve all Firebase dependencies: " + std::string(svc::Name(status)));
    // No fetch and no ad stack; the catalogue still gets the list of the last
    // successful fetch instead of nothing.
    LoadData();
    ConvertLevels(dataLevels);
}

void RemoteConfig::InitializeFirebase() {
    LoadData();
    std::map<std::string, svc::DefaultValue> defaults{
        {"isShowOpenAds", int64_t{isShowOpenAds}},
        {"isMREC", int64_t{isMREC}},
        {"lav", int64_t{lav}},
        {"countDayInternet", int64_t{countDayInternet}},
        {"enableAdjust", int64_t{enableAdjust}},
        {"isBannerAdv", int64_t{isBannerAdv}},
        {"ads_config_native", ads_config_native},
        {"ads_config_native_full", ads_config_native_full},
        {"dataNetwork", dataNetwork},
        {"ads_config", ads_config},
        {"dataBannerAdv", dataBannerAdv},
        {"dataLevels", dataLevels},
    };
    svc::Services::remoteConfig().SetDefaultsAsync(std::move(defaults));
    eng::Debug::Log("RemoteConfig configured and ready!");
    isFirebaseInitialized = true;
    FetchDataAsync();
}

void RemoteConfig::LoadData() {
    using eng::Prefs;
    isShowOpenAds = Prefs::GetInt("isShowOpenAds", 0);
    isMREC = Prefs::GetInt("isMREC", 1);
    lav = Prefs::GetInt("lav", 0);
    countDayInternet = Prefs::GetInt("countDayInternet", 0);
    enableAdjust = Prefs::GetInt("enableAdjust", 0);
    isBannerAdv = Prefs::GetInt("isBannerAdv", 1);
    ads_config_native = Prefs::GetString("ads_config_native", "");
    ads_config_native_full = Prefs::GetString("ads_config_native_full", "");
    dataNetwork = Prefs::GetString("dataNetwork", "");
    ads_config = Prefs::GetString("ads_config", "");
    dataBannerAdv = Prefs::GetString("dataBannerAdv", "");
    dataLevels = Prefs::GetString(kPrefDataLevels, "");
}

void RemoteConfig::SaveData() {
    using eng::Prefs;
    if (!dataLevels.empty()) Prefs::SetString(kPrefDataLevels, dataLevels);
    ConvertLevels(dataLevels);  // an empty text makes the catalogue use its own stored list
    Prefs::SetInt("isShowOpenAds", isShowOpenAds);
    Prefs::SetInt("isMREC", isMREC);
    Prefs::SetInt("lav", lav);
    Prefs::SetInt("countDayInternet", countDayInternet);
    Prefs::SetInt("enableAdjust", enableAdjust);
    Prefs::SetInt("isBannerAdv", isBannerAdv);
    Prefs::SetString("ads_config_native", ads_config_native);
    Prefs::SetString("ads_config_native_full", ads_config_native_full);
    Prefs::SetString("dataNetwork", dataNetwork);
    Prefs::SetString("ads_config", ads_config);
    Prefs::SetString("dataBannerAdv", dataBannerAdv);
}

void RemoteConfig::FetchDataAsync() {
    svc::Services::remoteConfig().FetchAsync(0, gate_.OnMain([this](svc::TaskOutcome outcome) { FetchComplete(outcome); }));
}

void RemoteConfig::FetchComplete(svc::TaskOutcome outcome) {
    LogFetchOutcome(outcome);
    // After a cancelled or faulted fetch the ad stack starts on the values of the last successful one.
    if (outcome != svc::TaskOutcome::Completed) InitSDK();
    // The values are taken over once the activation is done, not before.
    if (ActivateIfFetched(gate_, [this] { RefrectProperties(); })) return;
    // Nothing new was taken over: the catalogue gets the last stored list.
    ConvertLevels(eng::Prefs::GetString(kPrefDataLevels, ""));
}

void RemoteConfig::RefrectProperties() {
    auto& rc = svc::Services::remoteConfig();
    isShowOpenAds = ReadRemoteInt("isShowOpenAds", rc.GetValue("isShowOpenAds"), isShowOpenAds);
    isMREC = ReadRemoteInt("isMREC", rc.GetValue("isMREC"), isMREC);
    lav = ReadRemoteInt("lav", rc.GetValue("lav"), lav);
    countDayInternet = ReadRemoteInt("countDayInternet", rc.GetValue("countDayInternet"), countDayInternet);
    enableAdjust = ReadRemoteInt("enableAdjust", rc.GetValue("enableAdjust"), enableAdjust);
    isBannerAdv = ReadRemoteInt("isBannerAdv", rc.GetValue("isBannerAdv"), isBannerAdv);
    ads_config_native = ReadRemoteText(rc.GetValue("ads_config_native"), ads_config_native);
    ads_config_native_full = ReadRemoteText(rc.GetValue("ads_config_native_full"), ads_config_native_full);
    dataNetwork = ReadRemoteText(rc.GetValue("dataNetwork"), dataNetwork);
    ads_config = ReadRemoteText(rc.GetValue("ads_config"), ads_config);
    dataBannerAdv = ReadRemoteText(rc.GetValue("dataBannerAdv"), dataBannerAdv);
    dataLevels = ReadRemoteText(rc.GetValue("dataLevels"), dataLevels);
    SaveData();
    isDataFetched = true;
    eng::Debug::Log("RemoteConfig Init Complete");
    InitSDK();
}

void RemoteConfig::InitSDK() {
    const RemoteConfigHandOffs& h = RemoteConfigHandOffs::Current();
    h.startAdStack(dataNetwork, ads_config, enableAdjust);
    h.initNativeData();
    h.initNativeFull(ads_config_native_full);
}

void RemoteConfig::ConvertLevels(const std::string& levels) {
    if (!menuManager) {
        eng::Debug::LogError("RemoteConfig: menuManager is not set; the level list is not handed on");
        return;
    }
    RemoteConfigHandOffs::Current().convertDataLevels(*menuManager, levels);
}

std::string RemoteConfig::dependencyStatusName() const { return std::string(svc::Name(dependencyStatus)); }

}  // namespace pp
