// Runs a tap level: marks the Touchable under the finger (tap or slide), and
// wins when every target is done.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/levels/LevelController.h"
#include "game/mechanics/Touchable.h"

namespace pp {

class TouchController : public LevelController {
    ENG_CLASS(TouchController, LevelController)
public:
    std::vector<eng::Ref<Touchable>> touchables;
    float timeDelaySoundCompleted = 0;
    std::shared_ptr<eng::AudioClip> audioClipCompleted;
    std::shared_ptr<eng::AudioClip> audioClipTouch;
    bool isCanVibrate = false;

    void TouchObject();
    void CheckCompleted();
    void Update() override;
};

}  // namespace pp
