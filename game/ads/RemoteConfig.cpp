/*
 * Takes remote values through a chain of asynchronous steps and passes them to the ad stack and
 * the level catalogue. Start asks for the dependency check; when it succeeds, stored values are
 * loaded, defaults registered and a fetch begun. FetchComplete then either activates the fetched
 * values, after which RefrectProperties stores them and hands them on, or falls back to the stored
 * ones. kKeys ties fields, remote keys and prefs together for those steps. RemoteConfigController
 * uses LogFetchOutcome and ActivateIfFetched too, so a change there affects both components.
 */
#include "game/ads/RemoteConfig.h"

#include <climits>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "engine/platform/Prefs.h"
#include "game/ads/RemoteConfigController.h"
#include "game/ads/RemoteConfigHandOffs.h"
#include "game/ads/RemoteRead.h"
#include "services/Services.h"

namespace pp {

RemoteConfig* RemoteConfig::instance = nullptr;

namespace {
using RC = RemoteConfig;
// Remote key, field, mirror, preference key, built-in value, fallback. The
// level list is mirrored under "DataLevels" (capital D), and only when served
// non-empty; every other key under its own name.
constexpr RemoteKey<RC> kKeys[] = {
    {"isShowOpenAds", &RC::isShowOpenAds, Mirror::Always, "isShowOpenAds", 0, 0, "", true},
    {"isMREC", &RC::isMREC, Mirror::Always, "isMREC", 1, 1, "", true},
    {"lav", &RC::lav, Mirror::Always, "lav", 0, 0},
    {"countDayInternet", &RC::countDayInternet, Mirror::Always, "countDayInternet", 2, 0},
    {"enableAdjust", &RC::enableAdjust, Mirror::Always, "enableAdjust", 0, 0},
    {"isBannerAdv", &RC::isBannerAdv, Mirror::Always, "isBannerAdv", 1, 1, "", true},
    {"ads_config_native", &RC::ads_config_native, Mirror::Always, "ads_config_native"},
    {"ads_config_native_full", &RC::ads_config_native_full, Mirror::Always, "ads_config_native_full"},
    {"dataNetwork", &RC::dataNetwork, Mirror::Always, "dataNetwork"},
    {"ads_config", &RC::ads_config, Mirror::Always, "ads_config"},
    {"dataBannerAdv", &RC::dataBannerAdv, Mirror::Always, "dataBannerAdv"},
    {"dataLevels", &RC::dataLevels, Mirror::IfNotEmpty, "DataLevels"},
};
// The lookup result is dereferenced unchecked, so the dataLevels row has to stay in kKeys.
const char* LevelListPref() { return remote_keys::Find<RC>(kKeys, &RC::dataLevels)->prefKey; }
}  // namespace

// The integer switches have no initialisers in the class; their first values come from the table.
// A new integer field without a row would stay indeterminate.
RemoteConfig::RemoteConfig() { remote_keys::ApplyBuiltIns<RC>(kKeys, *this); }

std::span<const RemoteKey<RemoteConfig>> RemoteConfig::Keys() { return kKeys; }

// The fallback column can differ from the built-in one: without an instance countDayInternet reads
// as 0, although a new component starts it at 2. A field that has no row gives 0.
int RemoteConfig::Switch(int RemoteConfig::*field) {
    if (instance) return instance->*field;
    const RemoteKey<RC>* k = remote_keys::Find<RC>(kKeys, field);
    return k ? k->fallback : 0;
}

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
    r.field("menuManager", &RemoteConfig::menuManager).required();  // the catalogue the served level list goes to
    r.readonly("dependencyStatus", &RemoteConfig::dependencyStatusName);
    r.validator([](const RemoteConfig& c, const auto& report) {
        // The ad stack reads this component and ad revenue is gated on the
        // other one: a failed fetch must not leave the ads half configured.
        if (!c.GetComponent<RemoteConfigController>())
            report("RemoteConfigController", "must sit on the same object as RemoteConfig");
    });
}

// --- reading served values --------------------------------------------------

int ReadRemoteInt(const std::string& key, const svc::ConfigValue& value, int current) {
    // Static means that neither the server nor the registered defaults supplied the key, so the
    // field keeps what it holds.
    if (value.source == svc::ConfigValue::ValueSource::Static) return current;
    if (!value.DoubleValue || !std::isfinite(*value.DoubleValue)) {
        eng::Debug::LogError("Remote value '" + key + "' is not a number: '" + LogExcerpt(value.StringValue) +
                             "'; keeping " + std::to_string(current));
        return current;
    }
    // Values are clamped before the cast, because converting an out-of-range double to int is
    // undefined. 3e9 gives INT_MAX, while 2.9 gives 2 and -2.9 gives -2, as the fraction is cut
    // towards zero.
    const double d = *value.DoubleValue;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::trunc(d));
}

// Unlike the integer reader this does no check on the content: a served empty text replaces the
// current one.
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

// Returns true when an activation was requested, not when it has finished: taken runs later,
// through the gate, and the activation's own bool is ignored. On false taken is dropped without
// being called, so the caller has to do its fallback work itself. The decision rests on the
// service's last fetch status, not on the outcome passed to FetchComplete.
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

namespace remote_keys {
// A missing integer key reads as the fallback the caller passes, a missing text key as an empty
// string; a stored empty text and a missing one therefore look the same.
int LoadInt(const char* key, int fallback) { return eng::Prefs::GetInt(key, fallback); }
std::string LoadText(const char* key) { return eng::Prefs::GetString(key, ""); }
void SaveInt(const char* key, int value) { eng::Prefs::SetInt(key, value); }
void SaveText(const char* key, const std::string& value) { eng::Prefs::SetString(key, value); }
}  // namespace remote_keys

// The limit counts bytes, not characters. If a two-byte character sits at bytes 63 and 64, the cut
// moves back from 64 to 63, so the character is dropped whole and 63 bytes plus the dots remain.
std::string LogExcerpt(const std::string& text) {
    constexpr std::size_t kMax = 64;
    if (text.size() <= kMax) return text;
    std::size_t cut = kMax;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    return text.substr(0, cut) + "...";
}

// --- lifecycle ----------------------------------------------------------------

void RemoteConfig::Awake() { eng::SceneSingleton<RemoteConfig>::Claim(instance, *this, eng::SecondInstance::TakesOver); }

void RemoteConfig::OnDestroy() {
    // The service callbacks capture this, so the gate they pass through is revoked before the
    // component goes away.
    gate_.Revoke();
    eng::SceneSingleton<RemoteConfig>::Release(instance, *this);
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

// Stored values are loaded first, so the fields already hold them when the defaults are built and
// when a failed fetch makes InitSDK use them. isFirebaseInitialized only says that the fetch could
// be started; isDataFetched tells that values were taken over.
void RemoteConfig::InitializeFirebase() {
    LoadData();
    svc::Services::remoteConfig().SetDefaultsAsync(remote_keys::Defaults<RC>(kKeys, *this));
    eng::Debug::Log("RemoteConfig configured and ready!");
    isFirebaseInitialized = true;
    FetchDataAsync();
}

void RemoteConfig::LoadData() { remote_keys::Load<RC>(kKeys, *this); }

// The level list is stored before it is handed on, and an empty one is not written, so the list in
// prefs survives a fetch that served none. The Mirror::Always keys follow in a separate pass.
void RemoteConfig::SaveData() {
    remote_keys::Save<RC>(kKeys, *this, Mirror::IfNotEmpty);
    ConvertLevels(dataLevels);  // an empty text makes the catalogue use its own stored list
    remote_keys::Save<RC>(kKeys, *this, Mirror::Always);
}

void RemoteConfig::FetchDataAsync() {
    svc::Services::remoteConfig().FetchAsync(0, gate_.OnMain([this](svc::TaskOutcome outcome) { FetchComplete(outcome); }));
}

// A cancelled or faulted fetch starts the ad stack at once from the fields LoadData filled. For a
// completed one that is left to RefrectProperties, since the fields still hold the old values
// here.
void RemoteConfig::FetchComplete(svc::TaskOutcome outcome) {
    LogFetchOutcome(outcome);
    // After a cancelled or faulted fetch the ad stack starts on the values of the last successful one.
    if (outcome != svc::TaskOutcome::Completed) InitSDK();
    // The values are taken over once the activation is done, not before.
    if (ActivateIfFetched(gate_, [this] { RefrectProperties(); })) return;
    // Nothing new was taken over: the catalogue gets the last stored list.
    ConvertLevels(eng::Prefs::GetString(LevelListPref(), ""));
}

// The order matters: InitSDK reads the fields, so it comes after TakeServed has filled them.
// SaveData also passes the level list to the catalogue, so no separate ConvertLevels call is
// needed.
void RemoteConfig::RefrectProperties() {
    remote_keys::TakeServed<RC>(kKeys, *this, svc::Services::remoteConfig());
    SaveData();
    isDataFetched = true;
    eng::Debug::Log("RemoteConfig Init Complete");
    InitSDK();
}

// Passes whatever the fields hold at this moment, stored or freshly served. The native-ads steps
// come after the ad stack's start.
void RemoteConfig::InitSDK() {
    const RemoteConfigHandOffs& h = RemoteConfigHandOffs::Current();
    h.startAdStack(dataNetwork, ads_config, enableAdjust);
    h.initNativeData();
    h.initNativeFull(ads_config_native_full);
}

// A missing menuManager costs only the catalogue its list: the error is logged and the caller goes
// on, so saving and the ad start still happen.
void RemoteConfig::ConvertLevels(const std::string& levels) {
    if (!menuManager) {
        eng::Debug::LogError("RemoteConfig: menuManager is not set; the level list is not handed on");
        return;
    }
    RemoteConfigHandOffs::Current().convertDataLevels(*menuManager, levels);
}

std::string RemoteConfig::dependencyStatusName() const { return std::string(svc::Name(dependencyStatus)); }

}  // namespace pp
