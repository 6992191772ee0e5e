// Ad placements of the game. Every screen action that may show an
// interstitial names its placement (PositionAds); the served placement table
// (StructAdsConfig) says whether that placement shows and how many seconds of
// game time must have passed since the last interstitial closed. Rewarded
// videos grant their reward through the done callback. Also: the day counter,
// the app-open timer at start and on every return to the foreground, the
// start of the ad stack from remote configuration (StartInit), screen reports.
//
// The ad stack (AdsControl, its mediation, remote configuration) is reached
// through stack(): by default AdsControl::Instance and RemoteConfig::instance,
// doing nothing while they are absent. Tests put recorders in its place.
//
// Rewarded videos always go to the ad stack (AdsControl::ShowReward): the
// done callback runs on the main thread once the reward is earned; the
// control keeps the latest request even while nothing can show.
//
// The first instance is `instance`; a later one destroys its own object.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "game/ads/StructAdsConfig.h"

namespace pp {

class AdsManager : public eng::MonoBehaviour {
    ENG_CLASS(AdsManager, eng::MonoBehaviour)
public:
    enum class PositionAds {
        play_btn, back_btn, uiwin_home, uiwin_replay, uiwin_next, uigameplay_pause, uimenu_setting, uimenu_next,
        uimenu_prev, uimenu_thumail, uipause_exit, uipause_vibration, uipause_music, uipause_sound, uipause_home,
        uisetting_exit, uisetting_sound, uisetting_music, uisetting_vibration
    };
    static const char* PositionName(PositionAds p);

    static AdsManager* instance;

    // Inactive child carrying the AttributionStarter; activated by StartInit
    // when attribution is enabled.
    eng::Ref<eng::GameObject> adjustObj;
    StructAdsConfig structAds;
    bool _appceptShowAds = true;
    bool isRemoveAds = false;
    double lastTime = 0;  // game time of the last interstitial close (the placement interval clock)
    bool isNA = false;    // a native ad was clicked: the next app-open request is skipped

    // Real seconds after start before the first app-open ad.
    static constexpr float kOpenAdDelay = 7;
    static constexpr const char* kScreenClass = "PocketPuzzlesActivity";

    void StartInit(std::string data, std::string strucAds, int enableAdjust);
    void ShowInterstial(PositionAds position);
    void ShowInterstialAt(int position);  // for scene bindings; out of range: an error, nothing shown
    void ShowRewardVideo(std::function<void()> done);
    void ShowBanner();
    void HideBanner();
    void ShowMREC();
    void HideMREC();

    void LogEventScreen(const std::string& name);
    void LogEventFirebase(const std::string& name);
    void LogEventParameter(const std::string& name, const std::string& param, int64_t value);

    // What the placements ask of the ad stack.
    struct Stack {
        std::function<bool()> isOpen;                          // AdsControl present and open
        std::function<void(const std::string&)> init;          // AdsControl::Init
        std::function<void()> showInterstitial;                // AdsControl::ShowFAAds
        std::function<void(std::function<void()>)> showReward; // AdsControl::ShowReward
        std::function<void()> showBanner;                      // AdsControl::ShowBanner
        std::function<void()> showOpenAds;                     // AdsControl::ShowOpenAds
        std::function<bool()> isShowingAds;                    // AdsControl::isShowingAds
        std::function<int()> isShowOpenAds;                    // RemoteConfig switch (its fallback without it)
        std::function<int()> isMREC;                           // RemoteConfig switch (its fallback without it)
        std::function<void()> showMREC, hideMREC;              // the mediation's MREC controller
    };
    static Stack& stack();
    static void ResetStack();  // back to the real ad stack

    struct Request {
        std::string kind;       // "interstitial" or "rewarded"
        std::string placement;  // interstitial: the PositionAds name
        double time = 0;        // real seconds
        bool passed = false;    // interstitial: the placement allowed a show and it was asked of the ad stack
    };
    const std::vector<Request>& requests() const { return requests_; }
    // A full-screen ad of ours was asked for and may have sent the app to the
    // background; the next return to the foreground shows no app-open ad.
    bool ownAdAway() const { return ownAdAway_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    eng::Routine OpenAdTimer();
    void CountDay();
    void AskedFullscreen();

    std::vector<Request> requests_;
    bool ownAdAway_ = false;   // a show call of ours is out
    bool wentAway_ = false;    // ... and the app went to the background since
};

}  // namespace pp

ENG_ENUM(pp::AdsManager::PositionAds, play_btn, back_btn, uiwin_home, uiwin_replay, uiwin_next, uigameplay_pause,
         uimenu_setting, uimenu_next, uimenu_prev, uimenu_thumail, uipause_exit, uipause_vibration, uipause_music,
         uipause_sound, uipause_home, uisetting_exit, uisetting_sound, uisetting_music, uisetting_vibration)
