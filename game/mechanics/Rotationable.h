// A drag-rotate piece: turned by a RotateController around its own centre,
// locked once released close enough to its target angle.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"

namespace pp {

class Rotationable : public eng::MonoBehaviour {
    ENG_CLASS(Rotationable, eng::MonoBehaviour)
public:
    float targetAngle = 0;                         // degrees, compared without sign
    std::shared_ptr<eng::Sprite> spriteCompleted;  // shown once locked (optional)
    bool isCanMirror = false;                      // beyond 90 degrees counts as 180 - angle
    bool isCompleted = false;                      // locked; never cleared

    // Shows the completed sprite, drawn upright.
    void ActiveSpriteCompleted();
    void Update() override;
};

}  // namespace pp
