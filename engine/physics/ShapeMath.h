// Plain 2D geometry shared by the colliders, the physics system and the
// sprite outline fitter: affine maps, convex pieces, point and overlap tests.
// Everything here works on values only (no Box2D, no objects).
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng::shape {

// (x, y) -> (a x + c y + tx, b x + d y + ty): the 2D part of a transform matrix.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    float det() const { return a * d - b * c; }
    static Affine2 FromMatrix(const Mat4& m) { return {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]}; }
    // The same map seen from a frame at `origin` rotated by `angleRad`.
    Affine2 RelativeTo(Vec2 origin, float angleRad) const;
    Affine2 RelativeTo(Vec2 origin, float cosAngle, float sinAngle) const;
    // Every coefficient within a small relative tolerance.
    bool Near(const Affine2& o) const;
};

// A convex piece (counter-clockwise, 3..8 points) or a circle.
struct Piece {
    bool circle = false;
    Vec2 center;          // circle
    float radius = 0;     // circle
    std::vector<Vec2> points;  // polygon
};

bool Finite(float v);
bool Finite(Vec2 v);

// z of the 3D cross product: positive when b turns counter-clockwise from a.
inline float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// The same for the turn o -> a -> b.
inline float Cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }
// Distance from p to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b);

// Signed area (positive when counter-clockwise).
float SignedArea(const std::vector<Vec2>& poly);
// Convex hull, counter-clockwise, with points closer than `weld` merged and
// collinear points dropped.
std::vector<Vec2> ConvexHull(std::vector<Vec2> points, float weld = 0);

// A piece mapped by `m`; circles scale their radius by `circleScale`.
Piece Transformed(const Piece& p, const Affine2& m, float circleScale);

// Point inside or on the edge.
bool Contains(const Piece& p, Vec2 point);
bool PointInPolygon(const std::vector<Vec2>& poly, Vec2 point);  // any simple polygon, edges included

// True when the two pieces overlap by more than `slack` (touching edges do not count).
bool Overlap(const Piece& a, const Piece& b, float slack = 1e-5f);

// World-space box around a piece.
void Extend(const Piece& p, Vec2& mn, Vec2& mx);

}  // namespace eng::shape
