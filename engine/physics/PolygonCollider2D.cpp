/*
 * Holds a collider outline as a list of point paths and turns it into convex pieces for the
 * physics shapes. Paths are set directly or traced from a sprite's alpha, and both routes end in a
 * setter that marks the shape dirty. Setters store paths unchecked; the validator and BuildPieces
 * apply the same test later, so a bad path can be stored but yields no pieces.
 */
#include "engine/physics/PolygonCollider2D.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/ConvexDecomposition.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

namespace eng {

namespace {

// The fault of one path, or "" when it can be used.
std::string PathFault(const std::vector<Vec2>& path) {
    if (path.size() < 3) return "a path needs at least 3 points, found " + std::to_string(path.size());
    for (Vec2 p : path)
        if (!shape::Finite(p)) return "has a point that is not a finite number";
    return {};
}

}  // namespace

ENG_REFLECT(PolygonCollider2D) {
    r.property("paths", &PolygonCollider2D::paths, &PolygonCollider2D::setPaths);
    r.validator([](const PolygonCollider2D& c, const auto& report) {
        for (std::size_t i = 0; i < c.paths().size(); ++i) {
            const std::string fault = PathFault(c.paths()[i]);
            if (!fault.empty()) report("paths[" + std::to_string(i) + "]", fault);
        }
    });
}

void PolygonCollider2D::setPaths(std::vector<std::vector<Vec2>> paths) {
    paths_ = std::move(paths);
    MarkShapeDirty();
}

std::vector<Vec2> PolygonCollider2D::GetPath(int index) const {
    if (index < 0 || index >= pathCount()) return {};
    return paths_[static_cast<std::size_t>(index)];
}

void PolygonCollider2D::SetPath(int index, std::vector<Vec2> points) {
    if (index < 0) return;
    const auto i = static_cast<std::size_t>(index);
    // Writing past the end fills the gap with empty paths: index 3 on a one-path collider leaves 1
    // and 2 empty, and these count as faulty until they get points.
    if (i >= paths_.size()) paths_.resize(i + 1);
    paths_[i] = std::move(points);
    MarkShapeDirty();
}

// Returns false and leaves the paths as they were when there is no owner, renderer, sprite or
// texture.
bool PolygonCollider2D::FitToSprite(const outline::FitOptions& options) {
    auto* renderer = attached() ? gameObject().GetComponent<SpriteRenderer>() : nullptr;
    if (!renderer || !renderer->sprite()) return false;
    return FitToSprite(*renderer->sprite(), options);
}

bool PolygonCollider2D::FitToSprite(const Sprite& sprite, const outline::FitOptions& options) {
    const auto& tex = sprite.texture();
    if (!tex) return false;
    const Rect r = sprite.rect();
    // Whole texels covering the sprite's rectangle, clipped to the texture.
    const int x0 = std::clamp(static_cast<int>(std::floor(r.x)), 0, tex->width());
    const int y0 = std::clamp(static_cast<int>(std::floor(r.y)), 0, tex->height());
    // The lower bound x0 keeps the width from going negative when the rectangle lies outside the
    // texture. With x 2.5 and width 4, columns 2 up to but not including 7 are read.
    const int x1 = std::clamp(static_cast<int>(std::ceil(r.x + r.width)), x0, tex->width());
    const int y1 = std::clamp(static_cast<int>(std::ceil(r.y + r.height)), y0, tex->height());
    outline::AlphaGrid grid;
    grid.width = x1 - x0;
    grid.height = y1 - y0;
    grid.alpha.resize(static_cast<std::size_t>(grid.width) * static_cast<std::size_t>(grid.height));
    const auto& texels = tex->GetPixels32();
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x)
            grid.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width) + static_cast<std::size_t>(x)] =
                texels[static_cast<std::size_t>(y + y0) * static_cast<std::size_t>(tex->width()) + static_cast<std::size_t>(x + x0)].a;
    // The pivot counts from the sprite's corner but the grid starts at a whole texel, so the
    // fraction is added back: 0.5 for x 2.5.
    const Vec2 pivot = sprite.pivot() + Vec2{r.x - static_cast<float>(x0), r.y - static_cast<float>(y0)};
    FitToAlpha(grid, pivot, sprite.pixelsPerUnit(), options);
    return true;
}

void PolygonCollider2D::FitToAlpha(const outline::AlphaGrid& grid, Vec2 pivotTexels, float pixelsPerUnit,
                                   const outline::FitOptions& options) {
    const float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100.f;
    std::vector<std::vector<Vec2>> paths;
    for (auto& loop : outline::FitOutlines(grid, options)) {
        // The pivot becomes the local origin: texel 48 with pivot 32 at 100 pixels per unit gives
        // 0.16.
        for (Vec2& p : loop) p = (p - pivotTexels) / ppu;
        paths.push_back(std::move(loop));
    }
    setPaths(std::move(paths));
}

void PolygonCollider2D::Awake() {
    // Fits only when no path exists, so paths already set are kept.
    if (paths_.empty()) FitToSprite();
    Collider2D::Awake();
}

void PolygonCollider2D::BuildPieces(std::vector<shape::Piece>& out, std::string& error) const {
    const Vec2 o = offset();
    if (!shape::Finite(o)) {
        error = "offset must be finite";
        return;
    }
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        const std::string fault = PathFault(paths_[i]);
        // Only the first fault is reported; later ones are skipped silently.
        if (!fault.empty()) {
            // A bad path is left out; the others still work.
            if (error.empty()) error = "paths[" + std::to_string(i) + "] " + fault;
            continue;
        }
        for (auto& piece : convex::Decompose(paths_[i], 8)) {
            shape::Piece p;
            p.points = std::move(piece);
            // The offset goes onto the pieces, so the stored paths stay free of it and rebuilding
            // never adds it twice.
            for (Vec2& v : p.points) v += o;
            out.push_back(std::move(p));
        }
    }
}

}  // namespace eng
