// The loading screen's bar: fills to 0.8 in 5 s, then to 1 in 1.5 s, then
// shows the lobby (isLoading false: eases toward full instead).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"

namespace pp {

class LoadingScene : public eng::MonoBehaviour {
    ENG_CLASS(LoadingScene, eng::MonoBehaviour)
public:
    bool isLoading = true;
    eng::Ref<eng::Image> loadingFill;
    eng::Ref<eng::GameObject> slideToPlay;

    void LoadingDone();
    void OnEnable() override;
    void Update() override;

private:
    float distanceFillAmount_ = 0;
    bool done_ = false;  // LoadingDone ran since the screen was last shown
};

}  // namespace pp
