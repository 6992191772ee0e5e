/*
 * Collects a frame's geometry into one vertex array, one index array and a list of batches that
 * each cover a contiguous run of indices. Sprites become quads, and quads and triangle lists both
 * go through BatchFor, which extends the last batch or starts a new one under the current mask
 * state. Mask settings therefore have to be made before the geometry they apply to.
 */
#include "engine/render/DrawList.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Sprite.h"

namespace eng {

// Compares with the last batch only, so draw order is kept: textures A, B, A give three batches.
// The reference returned points into batches_ and holds only until another batch is added.
DrawBatch& DrawList::BatchFor(const std::shared_ptr<Texture2D>& texture, BlendMode blend) {
    if (!batches_.empty()) {
        DrawBatch& last = batches_.back();
        if (last.texture == texture && last.blend == blend && last.mask == mask_ && last.maskAlphaCutoff == maskCutoff_)
            return last;
    }
    DrawBatch b;
    b.texture = texture;
    b.blend = blend;
    b.mask = mask_;
    b.maskAlphaCutoff = maskCutoff_;
    b.firstIndex = static_cast<uint32_t>(indices_.size());
    batches_.push_back(std::move(b));
    return batches_.back();
}

void DrawList::AddQuad(const std::shared_ptr<Texture2D>& texture, const DrawVertex (&corners)[4], BlendMode blend) {
    DrawBatch& b = BatchFor(texture, blend);
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // Indices count from the start of the whole list: with 4 vertices already stored, the quad
    // gets 4, 5, 6 and 4, 6, 7.
    const uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    indices_.insert(indices_.end(), quad, quad + 6);
    b.indexCount += 6;
}

void DrawList::AddTriangles(const std::shared_ptr<Texture2D>& texture, std::span<const DrawVertex> vertices,
                            std::span<const uint32_t> indices, BlendMode blend) {
    if (indices.size() % 3 != 0) {
        Debug::LogError("DrawList: " + std::to_string(indices.size()) + " indices do not make whole triangles");
        return;
    }
    // Every index is checked before anything is appended, so a rejected call leaves the list
    // unchanged.
    for (uint32_t i : indices) {
        if (i >= vertices.size()) {
            Debug::LogError("DrawList: index " + std::to_string(i) + " is past the " + std::to_string(vertices.size()) +
                            " vertices given");
            return;
        }
    }
    // Leaving before BatchFor avoids a batch with no indices.
    if (indices.empty()) return;
    DrawBatch& b = BatchFor(texture, blend);
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.reserve(indices_.size() + indices.size());
    for (uint32_t i : indices) indices_.push_back(base + i);
    b.indexCount += static_cast<uint32_t>(indices.size());
}

void DrawList::AddSprite(const Sprite& sprite, const Mat4& localToWorld, Color color, BlendMode blend, Vec2 uvOffset,
                         Vec2 uvScale) {
    const Rect r = sprite.rect();
    const float ppu = sprite.pixelsPerUnit();
    const Vec2 piv = sprite.pivot();
    // The pivot, in pixels from the rectangle's lower-left corner, becomes the local origin. A 200
    // x 100 rectangle with pivot (100, 50) at 100 pixels per unit spans -1 to 1 by -0.5 to 0.5.
    const float x0 = -piv.x / ppu, y0 = -piv.y / ppu;
    const float x1 = (r.width - piv.x) / ppu, y1 = (r.height - piv.y) / ppu;
    const Vec4 uv = sprite.uv();
    auto tc = [&](float u, float v) { return Vec2{u * uvScale.x + uvOffset.x, v * uvScale.y + uvOffset.y}; };
    auto at = [&](float x, float y) { return localToWorld.MultiplyPoint({x, y, 0}).xy(); };
    const Color32 c = Color32::From(color);
    const DrawVertex q[4] = {
        {at(x0, y0), tc(uv.x, uv.y), c},
        {at(x1, y0), tc(uv.z, uv.y), c},
        {at(x1, y1), tc(uv.z, uv.w), c},
        {at(x0, y1), tc(uv.x, uv.w), c},
    };
    AddQuad(sprite.texture(), q, blend);
}

void DrawList::Clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    // The mask state is reset too, so a setting left from the last frame does not leak into the
    // next.
    mask_ = MaskInteraction::None;
    maskCutoff_ = -1;
}

}  // namespace eng
