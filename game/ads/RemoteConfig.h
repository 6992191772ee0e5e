// Remote configuration of the ad stack and the level catalogue: mirrors the
// served values in prefs, hands them to the ads and the catalogue, and starts
// the ad stack once a fetch is over.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "game/ads/RemoteConfigReceivers.h"
#include "services/CallbackGate.h"
#include "services/RemoteConfigService.h"

namespace pp {

class RemoteConfig : public eng::MonoBehaviour {
    ENG_CLASS(RemoteConfig, eng::MonoBehaviour)
public:
    static RemoteConfig* instance;

    bool isDataFetched = false;
    bool isFirebaseInitialized = false;
    int isShowOpenAds = 0;
    int isMREC = 1;
    int lav = 0;
    int countDayInternet = 2;
    int enableAdjust = 0;
    int isBannerAdv = 1;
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

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDependencies(svc::DependencyStatus status);
    void ConvertLevels(const std::string& levels);
    std::string dependencyStatusName() const;

    svc::CallbackGate gate_;
};

// Reads a served integer: missing, non-numeric or non-finite text keeps
// `current` (and logs an error); finite values are clamped to the int range
// and truncated toward zero; a value from the static layer keeps `current`.
int ReadRemoteInt(const std::string& key, const svc::ConfigValue& value, int current);

}  // namespace pp
