// Ad placements of the game. Every screen action that may show an
// interstitial names its placement; rewarded videos grant their reward
// through the done callback.
//
// This build has no ad network behind it: every request is logged and kept
// in requests() (for the state dump), no interstitial is shown, and a
// rewarded request shows `rewardPrompt`, a clearly marked test ad the player
// answers. A second rewarded request replaces a pending one (its callback is
// dropped). The first instance is `instance`; a second one destroys its
// own object.
//
// The reward prompt (scene data, checked by the validator) must be:
//  - an inactive object with a Canvas drawn above everything else
//    (sortingOrder 100 or more), so it covers the screen it is shown over;
//  - holding a label (UIText or TextLabel) whose text contains "TEST AD";
//  - holding a Button whose onClick calls AcceptReward on this component
//    (the reward is granted, the prompt hides) and one calling
//    DeclineReward (the prompt hides, no reward).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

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

    eng::Ref<eng::GameObject> rewardPrompt;  // the test prompt of a rewarded request
    double lastTime = 0;  // game time of the last MAX interstitial close (the placement interval clock)
    bool isNA = false;    // a native ad was clicked: the next app-open request is skipped

    void ShowInterstial(PositionAds position);
    void ShowRewardVideo(std::function<void()> done);
    void AcceptReward();
    void DeclineReward();

    struct Request {
        std::string kind;  // "interstitial" or "rewarded"
        std::string placement;
        double time = 0;
    };
    const std::vector<Request>& requests() const { return requests_; }
    bool rewardPending() const { return static_cast<bool>(pendingReward_); }

    void Awake() override;
    void OnDestroy() override;

private:
    std::function<void()> pendingReward_;
    std::vector<Request> requests_;
};

}  // namespace pp

ENG_ENUM(pp::AdsManager::PositionAds, play_btn, back_btn, uiwin_home, uiwin_replay, uiwin_next, uigameplay_pause,
         uimenu_setting, uimenu_next, uimenu_prev, uimenu_thumail, uipause_exit, uipause_vibration, uipause_music,
         uipause_sound, uipause_home, uisetting_exit, uisetting_sound, uisetting_music, uisetting_vibration)
