/*
 * Polls the first touch each frame, starts quarter turns on the pieces under a new tap, then
 * checks whether the stage is done. The turning itself is left to each Rotation, which gets its
 * speed in Start and its targetZ and isRotating flag on a tap. The stage ends in Finish or by
 * enabling the next controller.
 */
#include "game/levels/rotate/TouchToRotate.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/flow/GameManager.h"

namespace pp {

ENG_REFLECT(TouchToRotate) {
    r.field("rotations", &TouchToRotate::rotations).required();  // with none the first frame would win
    r.field("speedRotate", &TouchToRotate::speedRotate).above(0);
    r.field("pickAudioClip", &TouchToRotate::pickAudioClip);
    r.field("rotationController", &TouchToRotate::rotationController);
    r.validator([](const TouchToRotate& c, const auto& report) {
        for (std::size_t i = 0; i < c.rotations.size(); ++i)
            if (!c.rotations[i]) report("rotations", "entry " + std::to_string(i) + " is empty");
    });
}

void TouchToRotate::Start() {
    for (const eng::Ref<Rotation>& r : rotations)
        if (r) r->speedRotate = speedRotate;
}

void TouchToRotate::Update() {
    // This stage's own gate: the level or the stage is over (no pause gate).
    if (levelOver()) return;
    TouchToRotateObject();
    CheckWin();
}

void TouchToRotate::TouchToRotateObject() {
    const std::optional<eng::Touch> t = FirstTouch();
    if (!t || t->phase != eng::TouchPhase::Began) return;
    ProbeAll(WorldPoint(*t).xy(), hits_);
    for (eng::Collider2D* c : hits_) {
        Rotation* piece = c->gameObject().GetComponent<Rotation>();
        // Taps during a turn are ignored: the turn always ends on a quarter.
        if (!piece || piece->isRotating) continue;
        PlaySound(pickAudioClip);
        // Counted from the current angle and not wrapped: a piece at 270 gets the target 360.
        piece->targetZ = piece->transform().eulerAngles().z + 90;
        piece->isRotating = true;
    }
}

void TouchToRotate::CheckWin() {
    for (const eng::Ref<Rotation>& r : rotations)
        if (r && !r->isCompleted) return;
    if (!rotationController) {
        Finish();
        return;
    }
    // Sets only this stage's flag. Finish would also mark the game manager completed, and the next
    // controller's TouchesOpen would then refuse every touch.
    isCompleted = true;
    DeactiveCollider2Ds();
    rotationController->setEnabled(true);
}

void TouchToRotate::DeactiveCollider2Ds() {
    for (const eng::Ref<Rotation>& r : rotations)
        if (r)
            if (auto* c = r->gameObject().GetComponent<eng::Collider2D>()) c->setEnabled(false);
}

}  // namespace pp
