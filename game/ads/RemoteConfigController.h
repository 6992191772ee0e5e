// The second remote-configuration component: the event menu's values and the
// health-car switch; also starts the ad stack and tells listeners when a
// fetch is over.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/ads/RemoteConfigReceivers.h"
#include "services/CallbackGate.h"
#include "services/RemoteConfigService.h"

namespace pp {

template <class C> struct RemoteKey;

class RemoteConfigController : public eng::MonoBehaviour {
    ENG_CLASS(RemoteConfigController, eng::MonoBehaviour)
public:
    static RemoteConfigController* instance;

    RemoteConfigController();

    bool isDataFetched = false;
    bool isFirebaseInitialized = false;
    // One per remote key; built-in values, mirrors and fallbacks are in Keys().
    int isShowOpenAds, lav, countDayInternet, enableAdjust, isBannerAdv, isEnableHealthCar;
    std::string ads_config_native;
    std::string dataNetwork;
    std::string ads_config;
    std::string dataBannerAdv;
    std::string dataLevels;
    eng::Ref<LevelListReceiver> menuManager;
    std::vector<eng::Ref<AdIconReceiver>> menuEventManagers;
    svc::DependencyStatus dependencyStatus = svc::DependencyStatus::UnavailableOther;
    // Run once after every fetch, whatever its outcome.
    std::function<void()> OnFetchDone;

    void InitializeFirebase();
    void LoadData();
    void SaveData();
    void FetchDataAsync();
    void FetchComplete(svc::TaskOutcome outcome);
    void RefrectProperties();

    // The key table, in the order the served values are taken over.
    static std::span<const RemoteKey<RemoteConfigController>> Keys();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void OnDependencies(svc::DependencyStatus status);
    void ConvertLevels(const std::string& levels);
    void FetchDone();
    std::string dependencyStatusName() const;

    std::string saga_;  // built-in placeholder document (never saved)
    svc::CallbackGate gate_;
};

}  // namespace pp
