// Queries and settings of the 2D physics of the current world.
//
// Every query first brings the physics world up to date with the transforms
// (script and tween moves made since the last step count at once). Triggers
// are always included. Objects on the "Ignore Raycast" layer (2) are left out
// by the default mask.
//
// Hit order is fixed: for point and circle queries, and among ray hits at the
// same distance, the top-most collider comes first: one whose object has a
// Renderer before one without; among those with a renderer, the one drawn
// later (Renderer::DrawsBefore: higher sortingOrder, then nearer z, then
// later in the hierarchy); among those without, hierarchy order (parents
// before children, siblings and components in order). The single-hit forms
// return the first of the all-hits forms.
#pragma once

#include <cmath>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class Rigidbody2D;
class Transform;

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vec2 point;         // where the ray enters the shape (the origin for a shape containing it)
    Vec2 normal;        // surface normal there; minus the direction for a shape containing the origin
    float distance = 0; // from the origin along the ray
    explicit operator bool() const { return collider != nullptr; }
    Rigidbody2D* rigidbody() const;
    Transform* transform() const;
};

struct Physics2D {
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    static constexpr int AllLayers = ~0;
    // World units per second squared, read at every step.
    static inline Vec2 gravity{0, -9.81f};

    // A ray from `origin` along `direction` for `distance` units. Colliders
    // containing the origin come first, at distance 0; the rest by distance.
    // A zero direction or a zero distance probes the point itself.
    static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = INFINITY, int layerMask = DefaultRaycastLayers);
    static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = INFINITY,
                                                int layerMask = DefaultRaycastLayers);
    // Colliders containing the point (edges included), top-most first.
    static Collider2D* OverlapPoint(Vec2 point, int layerMask = DefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapPointAll(Vec2 point, int layerMask = DefaultRaycastLayers);
    // Colliders overlapping the circle (touching only does not count), top-most first.
    static Collider2D* OverlapCircle(Vec2 center, float radius, int layerMask = DefaultRaycastLayers);
    static std::vector<Collider2D*> OverlapCircleAll(Vec2 center, float radius, int layerMask = DefaultRaycastLayers);

    // Pushes transform changes to the physics world now (queries and steps do it themselves).
    static void SyncTransforms();
    // Steps taken in the current world so far.
    static int stepCount();
};

// True when `layer` (0..31) is in `mask`.
bool LayerInMask(int layer, int mask);

}  // namespace eng
