// The win screen's buttons: home (level menu), next level, replay. Each one
// stops a pending win sequence, leaves the level and ends by requesting its
// interstitial placement.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace pp {

class GameManager;

class UIWinState : public eng::MonoBehaviour {
    ENG_CLASS(UIWinState, eng::MonoBehaviour)
public:
    eng::Ref<eng::GameObject> menuObject;

    void LoadHome();
    void NextLevel();
    void ReloadCurrentLevel();

    int currentLevel() const { return currentLevel_; }

private:
    // Next and replay, steps 1-3: hide, clear the win, read the level number, destroy the copy.
    void CloseAndReadLevel(GameManager* gm);

    int currentLevel_ = 0;
};

}  // namespace pp
