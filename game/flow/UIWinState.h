// The win screen's buttons: home (level menu), next level, replay.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace pp {

class UIWinState : public eng::MonoBehaviour {
    ENG_CLASS(UIWinState, eng::MonoBehaviour)
public:
    eng::Ref<eng::GameObject> menuObject;

    void LoadHome();
    void NextLevel();
    void ReloadCurrentLevel();

private:
    int currentLevel_ = 0;
};

}  // namespace pp
