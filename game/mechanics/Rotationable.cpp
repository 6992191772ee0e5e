/*
 * Swaps a completed piece to its finished sprite and turns it upright, repeating this each frame
 * while isCompleted holds.
 */
#include "game/mechanics/Rotationable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace pp {

ENG_REFLECT(Rotationable) {
    r.field("targetAngle", &Rotationable::targetAngle).finite();
    r.field("spriteCompleted", &Rotationable::spriteCompleted);
    r.field("isCanMirror", &Rotationable::isCanMirror);
    r.field("isCompleted", &Rotationable::isCompleted);
}

void Rotationable::Update() {
    if (isCompleted) ActiveSpriteCompleted();
}

void Rotationable::ActiveSpriteCompleted() {
    // Without a finished sprite the rotation is left alone too, so the piece stays at the angle it
    // had.
    if (!spriteCompleted) return;
    if (auto* sr = gameObject().GetComponent<eng::SpriteRenderer>()) sr->setSprite(spriteCompleted);
    transform().setLocalRotation(eng::Quat::identity());
}

}  // namespace pp
