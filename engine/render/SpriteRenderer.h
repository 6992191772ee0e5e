// Draws one sprite at its object's transform, tinted by a colour with alpha.
#pragma once

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace eng {

class SpriteRenderer : public Renderer {
    ENG_CLASS(SpriteRenderer, Renderer)
public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }

    // The material shared with other renderers (scene field "material"); may be null.
    const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
    void setSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: a copy of the shared one (or a default
    // one) made on first use, so changing it touches no other renderer.
    Material& material();

    // Empty bounds at the object's position without a sprite.
    Bounds bounds() const override;
    void Draw(DrawList& list) override;

private:
    std::shared_ptr<Sprite> sprite_;
    Color color_ = Color::white();
    std::shared_ptr<Material> sharedMaterial_;
    std::shared_ptr<Material> ownMaterial_;
};

}  // namespace eng
