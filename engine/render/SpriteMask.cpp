/*
 * Draws a sprite's shape into the draw list's mask by switching on mask writing around a single
 * AddSprite call.
 */
#include "engine/render/SpriteMask.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace eng {

ENG_REFLECT(SpriteMask) {
    r.property("sprite", &SpriteMask::sprite, &SpriteMask::setSprite);
    r.field("alphaCutoff", &SpriteMask::alphaCutoff);
}

Bounds SpriteMask::bounds() const {
    const Transform& t = transform();
    if (!sprite_) return {t.position(), {}};
    return sprite_->WorldBounds(t.localToWorldMatrix());
}

void SpriteMask::Draw(DrawList& list) {
    if (!sprite_) return;
    // Restored afterwards, so that what is appended next does not inherit this mask's cutoff.
    const float before = list.maskWrite();
    // A cutoff of 0 still leaves fully transparent texels outside.
    list.SetMaskWrite(alphaCutoff < 0 ? 0.f : alphaCutoff);
    list.AddSprite(*sprite_, transform().localToWorldMatrix(), Color::white());
    list.SetMaskWrite(before);
}

}  // namespace eng
