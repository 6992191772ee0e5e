// Runs a drag-rotate level: the finger turns the piece it grabbed around the
// piece's centre; on release the piece locks if it is within the tolerance of
// its target angle. When every active piece is locked the level is won,
// after the completion animation when there is one.
#pragma once

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/physics/Collider2D.h"
#include "game/levels/LevelController.h"
#include "game/mechanics/Rotationable.h"

namespace pp {

class RotateController : public LevelController {
    ENG_CLASS(RotateController, LevelController)
public:
    float minAngleHingeJoin = 0;  // lock tolerance, degrees
    std::shared_ptr<eng::AudioClip> audioClipRotate;
    std::shared_ptr<eng::AudioClip> audioClipCompleted;
    eng::Ref<eng::Animator> completedAnim;  // optional: enabled when every piece is locked
    float animDuration = 3;                 // seconds from the animation to the win
    bool isCanVibrate = false;
    std::vector<eng::Ref<Rotationable>> rotationables;

    void RotateObject();
    void CheckCompleted();
    // Ends the level (the win sequence); also called by name.
    void ActiveWinState();
    void Update() override;

    // Runtime state, read by tests and tools.
    float _angleOffset = 0;      // piece angle minus finger angle at the grab, degrees
    eng::Vec2 _screenPos;        // the held piece's centre, screen pixels
    Rotationable* _rotationable = nullptr;  // the held piece
    eng::Vec3 vec3;              // finger minus _screenPos (z = 0)

private:
    std::vector<eng::Collider2D*> hits_;
};

}  // namespace pp
