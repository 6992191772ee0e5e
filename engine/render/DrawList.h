// The geometry a frame draws: textured triangles with a colour per vertex,
// gathered into batches that break only when the texture, the blend mode,
// the mask interaction or the mask-writing state changes.
//
// Renderers append to it from Renderer::Draw, in world units; overlay passes
// (UI canvases) append in logical screen pixels (1080 x 1920, origin
// bottom-left). Textures are kept alive by the list until it is cleared.
// A null texture draws plain colour (a white texel).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MaskInteraction.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Sprite;

enum class BlendMode {
    Alpha,     // source over destination by the source alpha (sprites, UI)
    Additive,  // source times its alpha added to the destination (glows, sparks)
    Multiply,  // destination times the source colour (shadows, tints)
};

struct DrawVertex {
    Vec2 position;
    Vec2 uv;
    Color32 color;
};

struct DrawBatch {
    std::shared_ptr<Texture2D> texture;  // null: plain colour
    BlendMode blend = BlendMode::Alpha;
    MaskInteraction mask = MaskInteraction::None;
    // Mask geometry: writes the stencil where the texel alpha exceeds the
    // cutoff instead of drawing colour. Negative for ordinary batches.
    float maskAlphaCutoff = -1;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

class DrawList {
public:
    // The interaction given to everything appended from here on. The render
    // system sets each renderer's own before calling its Draw.
    void SetMaskInteraction(MaskInteraction m) { mask_ = m; }
    MaskInteraction maskInteraction() const { return mask_; }
    // From here on geometry writes the mask (stencil) with this alpha cutoff;
    // a negative value returns to drawing colour. Used for SpriteMask.
    void SetMaskWrite(float alphaCutoff) { maskCutoff_ = alphaCutoff; }
    float maskWrite() const { return maskCutoff_; }

    // A quad with corners in counter-clockwise order (bottom-left,
    // bottom-right, top-right, top-left for an upright quad).
    void AddQuad(const std::shared_ptr<Texture2D>& texture, const DrawVertex (&corners)[4],
                 BlendMode blend = BlendMode::Alpha);
    // Indexed triangles; every index must be below vertices.size() (an error
    // is logged and nothing added otherwise).
    void AddTriangles(const std::shared_ptr<Texture2D>& texture, std::span<const DrawVertex> vertices,
                      std::span<const uint32_t> indices, BlendMode blend = BlendMode::Alpha);
    // A sprite's rectangle placed by `localToWorld` (world units, pivot at the
    // origin), tinted by `color`, with texture coordinates uv * uvScale +
    // uvOffset (material scrolling; the texture's wrap mode decides what lies
    // beyond its edge).
    void AddSprite(const Sprite& sprite, const Mat4& localToWorld, Color color, BlendMode blend = BlendMode::Alpha,
                   Vec2 uvOffset = {}, Vec2 uvScale = {1, 1});

    void Clear();
    bool empty() const { return indices_.empty(); }

    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }

private:
    DrawBatch& BatchFor(const std::shared_ptr<Texture2D>& texture, BlendMode blend);

    std::vector<DrawVertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawBatch> batches_;
    MaskInteraction mask_ = MaskInteraction::None;
    float maskCutoff_ = -1;
};

}  // namespace eng
