// Sprites: a rectangle of a texture with a pivot and a scale (texels per
// world unit). Scene data names a sprite by a baked atlas name
// ("ui/button_green", resolved by the atlas module through the named
// resolver) or by a PNG path ("art/board.png": the whole texture, pivot at
// the centre, 100 texels per unit).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Sprite : public Asset {
public:
    static constexpr const char* kAssetClass = "Sprite";

    // `rectPx` in texels of `tex` (clipped to the texture); `pivot01` relative
    // to the rectangle (0,0 bottom-left, 1,1 top-right). Null texture, an empty
    // rectangle or a ppu <= 0 throw std::invalid_argument.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> tex, Rect rectPx, Vec2 pivot01 = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    Rect rect() const { return rect_; }                 // texels
    Vec2 pivot() const { return pivot_; }               // texels from the rect's bottom-left
    Vec2 pivotNormalized() const { return {pivot_.x / rect_.width, pivot_.y / rect_.height}; }
    float pixelsPerUnit() const { return ppu_; }
    // Local bounds in world units: extents = rect size / ppu / 2, centred so
    // that the pivot sits at the origin.
    Bounds bounds() const;
    // The box around the sprite's rectangle placed by `localToWorld`.
    Bounds WorldBounds(const Mat4& localToWorld) const;
    // (u0, v0, u1, v1) of the rectangle in its texture.
    Vec4 uv() const;

    // Resolves names that are not PNG paths (atlas sprites). Returns null with
    // `error` set when it does not know the name. An empty function removes it.
    using NamedResolver = std::function<std::shared_ptr<Sprite>(const std::string& name, std::string& error)>;
    static void SetNamedResolver(NamedResolver fn);
    // The resolver now installed (empty when none), so a caller that replaces
    // it for a while can put it back.
    static NamedResolver namedResolver();

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vec2 pivot_;
    float ppu_ = 100;
};

}  // namespace eng
