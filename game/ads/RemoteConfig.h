// Remote configuration of the ad stack and the level catalogue: mirrors the
// served values in prefs, hands them to the ads and the catalogue, and starts
// the ad stack once a fetch is over.
#pragma once

#include <span>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/RemoteConfigReceivers.h"
#include "services/CallbackGate.h"
#include "services/RemoteConfigService.h"

namespace pp {

template <class C> struct RemoteKey;

class RemoteConfig : public eng::MonoBehaviour {
    ENG_CLASS(RemoteConfig, eng::MonoBehaviour)
public:
    static RemoteConfig* instance;

    RemoteConfig();

    bool isDataFetched = false;
    bool isFirebaseInitialized = false;
    // One per remote key; built-in values, mirrors and fallbacks are in Keys().
    int isShowOpenAds, isMREC, lav, countDayInternet, enableAdjust, isBannerAdv;
    std::string ads_config_native;
    std::string ads_config_native_full;
    std::string dataNetwork;
    std::string ads_config;
    std::string dataBannerAdv;
    std::string dataLevels;
    eng::Ref<LevelListReceiver> menuManager;
    svc::DependencyStatus dependencyStatus = svc::DependencyStatus::UnavailableOther;

    void InitializeFirebase();
    void LoadData();
    void SaveData();
    void FetchDataAsync();
    void FetchComplete(svc::TaskOutcome outcome);
    void RefrectProperties();
    void InitSDK();

    // The key table, in the order the served values are taken over.
    static std::span<const RemoteKey<RemoteConfig>> Keys();
    // An integer switch as the ad stack reads it: the instance's value, or the
    // key's fallback while there is no instance.
    static int Switch(int RemoteConfig::*field);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDependencies(svc::DependencyStatus status);
    void ConvertLevels(const std::string& levels);
    std::string dependencyStatusName() const;

    svc::CallbackGate gate_;
};

// Reads a served integer (declared with the key tables in RemoteRead.h).
int ReadRemoteInt(const std::string& key, const svc::ConfigValue& value, int current);

}  // namespace pp
