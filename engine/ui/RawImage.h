// A texture drawn over the rect as it is, no sprite: for textures made at run
// time (a downloaded ad logo, a picture drawn by the game). uvRect picks the
// part of the texture shown, in texture space (0..1).
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"

namespace eng {

class Texture2D;

class RawImage : public Graphic {
    ENG_CLASS(RawImage, Graphic)
public:
    RawImage();
    ~RawImage() override;

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void setTexture(std::shared_ptr<Texture2D> t) { texture_ = std::move(t); }
    Rect uvRect{0, 0, 1, 1};

    // The rect transform's size that shows the texture at `texelsPerUnit`
    // texels per canvas unit (native size); zero without a texture.
    Vec2 NativeSize(float texelsPerUnit = 1) const;

    void PopulateMesh(UIMesh& mesh) const override;

private:
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace eng
