// Cuts the screen into "inside" and "outside" with a sprite's shape: texels
// whose alpha exceeds alphaCutoff count as inside. Masks draw no colour; they
// act on every renderer of the frame whose maskInteraction asks for it,
// wherever that renderer sits in the hierarchy or the sort order.
#pragma once

#include <memory>

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace eng {

class SpriteMask : public Renderer {
    ENG_CLASS(SpriteMask, Renderer)
public:
    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    float alphaCutoff = 0.2f;

    Bounds bounds() const override;
    // Appends the mask shape in mask-writing mode.
    void Draw(DrawList& list) override;

private:
    std::shared_ptr<Sprite> sprite_;
};

}  // namespace eng
