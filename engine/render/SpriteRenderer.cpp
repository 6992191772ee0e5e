/*
 * Appends one sprite to the draw list, combining the renderer's colour with the tint, texture
 * offset and scale of its own material or, failing that, the shared one.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"

namespace eng {

ENG_REFLECT(SpriteRenderer) {
    r.property("sprite", &SpriteRenderer::sprite, &SpriteRenderer::setSprite);
    r.property("color", &SpriteRenderer::color, &SpriteRenderer::setColor);
    r.property("material", &SpriteRenderer::sharedMaterial, &SpriteRenderer::setSharedMaterial);
}

void SpriteRenderer::setSharedMaterial(std::shared_ptr<Material> m) {
    sharedMaterial_ = std::move(m);
    ownMaterial_.reset();  // the next material() copies the new one
}

// Once the copy exists, later changes to the shared material no longer reach this renderer.
// setSharedMaterial drops the copy, so do not keep the returned reference across that call.
Material& SpriteRenderer::material() {
    if (!ownMaterial_) {
        ownMaterial_ = sharedMaterial_ ? std::make_shared<Material>(*sharedMaterial_) : std::make_shared<Material>();
        ownMaterial_->assetName.clear();  // an instance, not the file
    }
    return *ownMaterial_;
}

Bounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    if (!sprite_) return {t.position(), {}};
    return sprite_->WorldBounds(t.localToWorldMatrix());
}

void SpriteRenderer::Draw(DrawList& list) {
    if (!sprite_) return;
    const Material* mat = ownMaterial_ ? ownMaterial_.get() : sharedMaterial_.get();
    Color c = color_;
    Vec2 offset, scale{1, 1};
    if (mat) {
        c = c * mat->color;
        offset = mat->mainTextureOffset;
        scale = mat->mainTextureScale;
        mat->ApplyWrapTo(sprite_->texture().get());
    }
    // Tested after the material tint, since either alpha can bring the product to 0.
    if (c.a <= 0) return;  // fully transparent: nothing to draw
    list.AddSprite(*sprite_, transform().localToWorldMatrix(), c, BlendMode::Alpha, offset, scale);
}

}  // namespace eng
