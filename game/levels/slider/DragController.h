// Drags the level's sliders: the first finger grabs the Dragable under it and
// moves its moving object along the slider's axis by the finger's travel
// since the last frame, clamped into the limits. One per level; it reads the
// level's interaction gate but never ends the level itself.
#pragma once

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "game/levels/LevelController.h"
#include "game/mechanics/Dragable.h"

namespace pp {

class DragController : public LevelController {
    ENG_CLASS(DragController, LevelController)
public:
    std::shared_ptr<eng::AudioClip> audioClipPick;   // on grab
    std::shared_ptr<eng::AudioClip> audioClipPlace;  // on release
    std::shared_ptr<eng::AudioClip> audioClipDrag;   // while moving, when the effect source is free

    // The held slider (none while idle), its moving object and animator, and
    // the touch world point of the previous frame (z 0).
    eng::Ref<Dragable> _dragable;
    eng::Ref<eng::Transform> _dragMoveAbleTransform;
    eng::Ref<eng::Animator> _anim;
    eng::Vec3 _lastPosition{};

    void DragMoveObject();
    void Update() override;
};

}  // namespace pp
