// One or more closed outlines (local units, either winding, concave allowed).
// Each path is split into convex pieces of at most 8 points for Box2D.
//
// Without paths, a polygon collider that wakes on an object with a
// SpriteRenderer fits itself to the sprite's opaque texels; FitToSprite()
// refits at any time (after a sprite swap, or after erasing texels).
#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"
#include "engine/physics/SpriteOutline.h"

namespace eng {

class Sprite;

class PolygonCollider2D : public Collider2D {
    ENG_CLASS(PolygonCollider2D, Collider2D)
public:
    const std::vector<std::vector<Vec2>>& paths() const { return paths_; }
    void setPaths(std::vector<std::vector<Vec2>> paths);
    int pathCount() const { return static_cast<int>(paths_.size()); }
    // Empty for an index out of range.
    std::vector<Vec2> GetPath(int index) const;
    // Adds empty paths up to `index` when needed; a negative index is ignored.
    void SetPath(int index, std::vector<Vec2> points);

    // Replaces the paths with the outline of the sprite on this object's
    // SpriteRenderer. False, paths unchanged, without a renderer or sprite.
    bool FitToSprite(const outline::FitOptions& options = {});
    // The same for a given sprite (its rectangle, pivot and texels per unit).
    bool FitToSprite(const Sprite& sprite, const outline::FitOptions& options = {});
    // Paths from an alpha grid: texel point p maps to (p - pivotTexels) / pixelsPerUnit.
    void FitToAlpha(const outline::AlphaGrid& grid, Vec2 pivotTexels, float pixelsPerUnit,
                    const outline::FitOptions& options = {});

    void Awake() override;

protected:
    void BuildPieces(std::vector<shape::Piece>& out, std::string& error) const override;

private:
    std::vector<std::vector<Vec2>> paths_;
};

}  // namespace eng
