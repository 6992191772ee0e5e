/*
 * Draws one quad over the whole rect with texture coordinates taken straight from uvRect, and
 * works out the size at which that part keeps its texel scale.
 */
#include "engine/ui/RawImage.h"

#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace eng {

ENG_REFLECT(RawImage) {
    r.property("texture", &RawImage::texture, &RawImage::setTexture);
    r.field("uvRect", &RawImage::uvRect);
}

RawImage::RawImage() = default;
RawImage::~RawImage() = default;

Vec2 RawImage::NativeSize(float texelsPerUnit) const {
    if (!texture_ || texelsPerUnit <= 0) return {};
    // A texture 256 texels wide with uvRect.width 0.5, at 2 texels per unit, gives 256 * 0.5 / 2 =
    // 64 units.
    return {texture_->width() * uvRect.width / texelsPerUnit, texture_->height() * uvRect.height / texelsPerUnit};
}

void RawImage::PopulateMesh(UIMesh& mesh) const {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    if (r.width <= 0 || r.height <= 0) return;
    // A null texture does not stop the drawing: the quad is still added with its colour.
    mesh.SetTexture(texture_);
    const Color c = color();
    const float u0 = uvRect.x, v0 = uvRect.y, u1 = uvRect.x + uvRect.width, v1 = uvRect.y + uvRect.height;
    mesh.AddQuad({{r.xMin(), r.yMin()}, {u0, v0}, c}, {{r.xMax(), r.yMin()}, {u1, v0}, c},
                 {{r.xMax(), r.yMax()}, {u1, v1}, c}, {{r.xMin(), r.yMax()}, {u0, v1}, c});
}

}  // namespace eng
