/*
 * Geometry on plain values: measuring, mapping and testing convex pieces and circles. The convex
 * polygon tests take the outside of an edge to be on its right, so they hold only for
 * counter-clockwise points; ConvexHull produces that order and Transformed preserves it under
 * mirroring. Overlap picks a test by the kinds of the two pieces, handing polygon pairs to
 * MaxSeparation and mixed pairs to PolygonCircle. Polygons with fewer than three points contain
 * nothing and overlap nothing.
 */
#include "engine/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::shape {

namespace {

// The tolerance grows with the values: 1e-5 around 0, about 1e-3 around 100. NaN is near nothing.
bool NearValue(float x, float y) { return std::fabs(x - y) <= 1e-5f * (1.f + std::max(std::fabs(x), std::fabs(y))); }

// Outward unit normal of the edge from a to b of a counter-clockwise polygon.
Vec2 OutwardNormal(Vec2 a, Vec2 b) {
    const Vec2 e = b - a;
    const float len = e.magnitude();
    // For counter-clockwise points the outside is on the right of the edge: (1, 0) gives (0, -1).
    // A zero-length edge gives a zero vector instead of a division by zero.
    return len > 0 ? Vec2{e.y / len, -e.x / len} : Vec2{};
}

// Largest separation of `b` from `a` along a's edge normals (negative: overlap along every axis).
float MaxSeparation(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
    float best = -std::numeric_limits<float>::infinity();
    const std::size_t n = a.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 v = a[i];
        const Vec2 nrm = OutwardNormal(v, a[(i + 1) % n]);
        float minProj = std::numeric_limits<float>::infinity();
        // The point of b deepest behind this edge decides. For a unit square and a copy shifted by
        // 0.75 in x, the right edge yields -0.25, the largest value of the four edges and so the
        // result.
        for (Vec2 w : b) minProj = std::min(minProj, Vec2::Dot(nrm, w - v));
        best = std::max(best, minProj);
    }
    return best;
}

bool PolygonCircle(const std::vector<Vec2>& poly, Vec2 c, float r, float slack) {
    const std::size_t n = poly.size();
    float s = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < n; ++i) s = std::max(s, Vec2::Dot(OutwardNormal(poly[i], poly[(i + 1) % n]), c - poly[i]));
    if (s <= 0) return r - s > slack;  // centre inside: depth is r plus the distance to the nearest edge
    // Beyond a corner the distance to the edge lines is too small, so the segments are measured.
    // From (2, 2) to a unit square with its corner at (1, 1), s is 1 but the distance is about
    // 1.41, so a radius of 1.2 does not reach.
    float dist = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < n; ++i) dist = std::min(dist, SegmentDistance(c, poly[i], poly[(i + 1) % n]));
    return dist < r - slack;
}

}  // namespace

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.sqrMagnitude();
    // A segment of zero length uses t = 0, which makes the result the distance to a.
    float t = len2 > 0 ? Vec2::Dot(p - a, ab) / len2 : 0.f;
    t = std::clamp(t, 0.f, 1.f);
    return (p - (a + ab * t)).magnitude();
}

Affine2 Affine2::RelativeTo(Vec2 origin, float angleRad) const {
    return RelativeTo(origin, std::cos(angleRad), std::sin(angleRad));
}

Affine2 Affine2::RelativeTo(Vec2 origin, float cs, float sn) const {
    // Rotates by the negative angle, from the outer frame into the turned one: at 90 degrees (0,
    // 1) becomes (1, 0).
    auto rot = [&](float x, float y) { return Vec2{cs * x + sn * y, -sn * x + cs * y}; };
    // The columns are directions and are only rotated; the translation is a point, so the origin
    // is subtracted first.
    const Vec2 col0 = rot(a, b), col1 = rot(c, d), t = rot(tx - origin.x, ty - origin.y);
    return {col0.x, col0.y, col1.x, col1.y, t.x, t.y};
}

bool Affine2::Near(const Affine2& o) const {
    return NearValue(a, o.a) && NearValue(b, o.b) && NearValue(c, o.c) && NearValue(d, o.d) && NearValue(tx, o.tx) &&
           NearValue(ty, o.ty);
}

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

float SignedArea(const std::vector<Vec2>& poly) {
    double s = 0;
    const std::size_t n = poly.size();
    // A unit square from (0, 0) sums to 0 + 1 + 1 + 0, giving area 1. The sum is kept in double to
    // limit rounding over many points.
    for (std::size_t i = 0; i < n; ++i) s += static_cast<double>(Cross(poly[i], poly[(i + 1) % n]));
    return static_cast<float>(s / 2);
}

std::vector<Vec2> ConvexHull(std::vector<Vec2> points, float weld) {
    std::vector<Vec2> unique;
    const float weld2 = weld * weld;
    for (Vec2 p : points) {
        bool near = false;
        // The first point of a cluster is the one kept. With weld 0 only exact duplicates go.
        for (Vec2 q : unique) near = near || (p - q).sqrMagnitude() <= weld2;
        if (!near) unique.push_back(p);
    }
    std::sort(unique.begin(), unique.end(), [](Vec2 a, Vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    // Callers can get fewer than three points back, also for collinear input, where just the two
    // ends survive.
    if (unique.size() < 3) return unique;
    std::vector<Vec2> hull(2 * unique.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < unique.size(); ++i) {  // lower chain
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], unique[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = unique[i];
    }
    // Starts at the second to last point, as the last already ends the lower chain. The bound
    // `lower` stops the popping from eating into that chain.
    for (std::size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {  // upper chain
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], unique[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = unique[i];
    }
    // The upper chain ends on the starting point again; that repeat is cut off.
    hull.resize(k - 1);
    return hull;
}

Piece Transformed(const Piece& p, const Affine2& m, float circleScale) {
    Piece out;
    out.circle = p.circle;
    if (p.circle) {
        out.center = m.Apply(p.center);
        // A general map would turn a circle into an ellipse, so the radius takes a separate scale.
        out.radius = p.radius * circleScale;
        return out;
    }
    out.points.reserve(p.points.size());
    for (Vec2 v : p.points) out.points.push_back(m.Apply(v));
    // A mirroring map turns the winding round; keep pieces counter-clockwise.
    if (m.det() < 0) std::reverse(out.points.begin(), out.points.end());
    return out;
}

bool Contains(const Piece& p, Vec2 point) {
    if (p.circle) return (point - p.center).sqrMagnitude() <= p.radius * p.radius;
    const std::size_t n = p.points.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = p.points[i], b = p.points[(i + 1) % n];
        const Vec2 e = b - a;
        // The cross product is the distance from the edge line times the edge length, so the slack
        // scales with that length; at length 1 it lets in points up to about 2e-6 outside.
        if (Cross(e, point - a) < -1e-6f * (1.f + e.magnitude())) return false;
    }
    return true;
}

bool PointInPolygon(const std::vector<Vec2>& poly, Vec2 point) {
    const std::size_t n = poly.size();
    if (n < 3) return false;
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2 a = poly[i], b = poly[j];
        if (SegmentDistance(point, a, b) <= 1e-6f) return true;
        // Counts crossings of a ray towards +x. Comparing with > on both ends counts a shared
        // vertex once and skips horizontal edges, which would divide by zero.
        if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

bool Overlap(const Piece& a, const Piece& b, float slack) {
    if (a.circle && b.circle) return (a.center - b.center).magnitude() < a.radius + b.radius - slack;
    if (a.circle) return b.points.size() >= 3 && PolygonCircle(b.points, a.center, a.radius, slack);
    if (b.circle) return a.points.size() >= 3 && PolygonCircle(a.points, b.center, b.radius, slack);
    if (a.points.size() < 3 || b.points.size() < 3) return false;
    // Two convex polygons are apart if an edge normal of either separates them, so both directions
    // must be checked.
    return std::max(MaxSeparation(a.points, b.points), MaxSeparation(b.points, a.points)) < -slack;
}

// Only widens the box, so the caller supplies the starting mn and mx and can chain several pieces.
void Extend(const Piece& p, Vec2& mn, Vec2& mx) {
    if (p.circle) {
        mn = {std::min(mn.x, p.center.x - p.radius), std::min(mn.y, p.center.y - p.radius)};
        mx = {std::max(mx.x, p.center.x + p.radius), std::max(mx.y, p.center.y + p.radius)};
        return;
    }
    for (Vec2 v : p.points) {
        mn = {std::min(mn.x, v.x), std::min(mn.y, v.y)};
        mx = {std::max(mx.x, v.x), std::max(mx.y, v.y)};
    }
}

}  // namespace eng::shape
