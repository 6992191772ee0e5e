// An image: a sprite (or plain colour without one) stretched over its rect.
//
//  - Simple: the whole sprite over the rect (preserveAspect: the largest rect
//    of the sprite's shape inside it, placed by the rect's pivot).
//  - Filled: only fillAmount (0..1) of it is drawn.
//      Horizontal: from the left (fillOrigin 0) or the right (1).
//      Vertical:   from the bottom (0) or the top (1).
//      Radial360:  a sweep around the centre starting at the bottom (0),
//                  right (1), top (2) or left (3), clockwise unless
//                  fillClockwise is false. The angle is measured in the
//                  rect's normalised square, so 25 % is exactly one quadrant
//                  of any rect.
//    Texture coordinates follow the visible part, so the sprite does not
//    stretch as the amount changes.
#pragma once

#include <memory>

#include "engine/ui/Graphic.h"

namespace eng {

class Sprite;

class Image : public Graphic {
    ENG_CLASS(Image, Graphic)
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    Image();
    ~Image() override;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void setSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
    // Shown instead of sprite() while set (a button's pressed sprite); not saved.
    const std::shared_ptr<Sprite>& overrideSprite() const { return override_; }
    void setOverrideSprite(std::shared_ptr<Sprite> s) { override_ = std::move(s); }
    const std::shared_ptr<Sprite>& activeSprite() const { return override_ ? override_ : sprite_; }

    Type imageType = Type::Simple;  // "type" in scene data
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    void setFillAmount(float f);  // clamped to 0..1

    // The rect the sprite covers (preserveAspect applied), local space.
    Rect drawRect() const;

    void PopulateMesh(UIMesh& mesh) const override;

private:
    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> override_;
    float fillAmount_ = 1;
};

}  // namespace eng

ENG_ENUM(eng::Image::Type, Simple, Filled)
ENG_ENUM(eng::Image::FillMethod, Horizontal, Vertical, Radial360)
