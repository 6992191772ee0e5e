/*
 * Cuts a simple polygon into convex counter-clockwise pieces of limited size. Decompose cleans the
 * points first; a polygon that is already convex goes straight to a fan split, and others are cut
 * into triangles whose neighbours are then joined greedily. Until the end those pieces are lists
 * of indices into the cleaned points, so a shared edge is found by comparing indices and not
 * coordinates.
 */
#include "engine/physics/ConvexDecomposition.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/physics/ShapeMath.h"

namespace eng::convex {

namespace {

// Turn at `b` is treated as straight below this (relative to the edge lengths).
bool Collinear(Vec2 a, Vec2 b, Vec2 c) {
    // The cross product grows with both edge lengths, and so does the limit: two edges of length
    // 10 allow about 1e-6 * 100 = 1e-4.
    const float scale = (b - a).magnitude() * (c - b).magnitude();
    return std::fabs(shape::Cross(a, b, c)) <= 1e-6f * (scale + 1e-12f);
}

bool InTriangleOrOnEdge(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // Slightly below zero, so a point on an edge still counts as inside after rounding and blocks
    // the ear.
    const float eps = -1e-7f;
    return shape::Cross(a, b, p) >= eps && shape::Cross(b, c, p) >= eps && shape::Cross(c, a, p) >= eps;
}

using Poly = std::vector<std::size_t>;  // indices into the cleaned polygon

bool ConvexIndices(const Poly& p, const std::vector<Vec2>& v) {
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 a = v[p[i]], b = v[p[(i + 1) % n]], c = v[p[(i + 2) % n]];
        // Only a clear right turn fails. Straight corners pass, so a joined piece may hold
        // collinear points.
        if (shape::Cross(a, b, c) < -1e-6f * ((b - a).magnitude() * (c - b).magnitude() + 1e-12f)) return false;
    }
    return true;
}

// Expects counter-clockwise points, since only a corner with a positive cross product can be an
// ear. A ring of n points gives at most n - 2 triangles.
std::vector<Poly> EarClip(const std::vector<Vec2>& v) {
    std::vector<Poly> tris;
    Poly ring(v.size());
    for (std::size_t i = 0; i < ring.size(); ++i) ring[i] = i;
    std::size_t start = 0;
    while (ring.size() > 3) {
        const std::size_t n = ring.size();
        bool clipped = false;
        for (std::size_t k = 0; k < n && !clipped; ++k) {
            const std::size_t i = (start + k) % n;
            const std::size_t ip = ring[(i + n - 1) % n], ic = ring[i], in = ring[(i + 1) % n];
            const Vec2 a = v[ip], b = v[ic], c = v[in];
            if (shape::Cross(a, b, c) <= 0) continue;  // reflex or straight: not an ear
            bool blocked = false;
            for (std::size_t j = 0; j < n && !blocked; ++j) {
                const std::size_t q = ring[j];
                if (q == ip || q == ic || q == in) continue;
                const Vec2 p = v[q];
                // Another index can have the same coordinates as a corner where the outline
                // touches itself; it must not block the ear.
                if (p == a || p == b || p == c) continue;
                blocked = InTriangleOrOnEdge(p, a, b, c);
            }
            if (blocked) continue;
            tris.push_back({ip, ic, in});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            // After the erase, index i holds the following corner, or wraps to 0 when the last one
            // was cut. Starting there spreads the cuts round the ring.
            start = i % ring.size();
            clipped = true;
        }
        if (!clipped) {
            // Only rounding can leave no ear: drop the flattest corner and go on.
            std::size_t flattest = 0;
            float best = INFINITY;
            for (std::size_t i = 0; i < n; ++i) {
                const float c = std::fabs(shape::Cross(v[ring[(i + n - 1) % n]], v[ring[i]], v[ring[(i + 1) % n]]));
                if (c < best) { best = c; flattest = i; }
            }
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(flattest));
        }
    }
    if (ring.size() == 3 && shape::Cross(v[ring[0]], v[ring[1]], v[ring[2]]) > 0) tris.push_back(ring);
    return tris;
}

// Joins `a` and `b` across their shared edge; empty when they share none.
Poly Join(const Poly& a, const Poly& b) {
    const std::size_t na = a.size(), nb = b.size();
    for (std::size_t i = 0; i < na; ++i) {
        const std::size_t u = a[i], w = a[(i + 1) % na];
        for (std::size_t j = 0; j < nb; ++j) {
            if (b[j] != w || b[(j + 1) % nb] != u) continue;
            // a: ... u w ... ; b: ... w u ... -> a's ring from w round to u, then b's from u round to w (exclusive).
            Poly out;
            // For a = {0, 1, 2} and b = {0, 2, 3} the shared edge is u = 2, w = 0: a gives 0, 1,
            // 2, b adds 3, and the result is {0, 1, 2, 3}.
            for (std::size_t k = 0; k < na; ++k) out.push_back(a[(i + 1 + k) % na]);
            for (std::size_t k = 2; k < nb; ++k) out.push_back(b[(j + k) % nb]);
            return out;
        }
    }
    return {};
}

std::vector<Vec2> Points(const Poly& p, const std::vector<Vec2>& v) {
    std::vector<Vec2> out;
    out.reserve(p.size());
    for (std::size_t i : p) out.push_back(v[i]);
    return out;
}

// A convex polygon with too many points as a fan of pieces sharing its first point.
void SplitConvex(const std::vector<Vec2>& poly, std::size_t maxVertices, std::vector<std::vector<Vec2>>& out) {
    if (poly.size() <= maxVertices) {
        out.push_back(poly);
        return;
    }
    std::size_t s = 1;
    while (s + 1 < poly.size()) {
        // Each piece starts at the last point of the one before. Ten points with a limit of 8 give
        // {0, 1..7} and then {0, 7, 8, 9}.
        const std::size_t end = std::min(poly.size() - 1, s + maxVertices - 2);
        std::vector<Vec2> piece{poly[0]};
        for (std::size_t k = s; k <= end; ++k) piece.push_back(poly[k]);
        out.push_back(std::move(piece));
        s = end;
    }
}

}  // namespace

std::vector<Vec2> Cleaned(const std::vector<Vec2>& polygon) {
    std::vector<Vec2> v;
    for (Vec2 p : polygon)
        if (shape::Finite(p) && (v.empty() || !(p == v.back()))) v.push_back(p);
    while (v.size() > 1 && v.front() == v.back()) v.pop_back();
    // Collinear points go until none is left (dropping one can straighten its neighbours).
    for (bool changed = true; changed && v.size() >= 3;) {
        changed = false;
        for (std::size_t i = 0; i < v.size() && v.size() >= 3;) {
            const std::size_t n = v.size();
            if (Collinear(v[(i + n - 1) % n], v[i], v[(i + 1) % n])) {
                // `i` stays put, because the next point has moved into this place.
                v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            } else {
                ++i;
            }
        }
    }
    if (v.size() < 3) return {};
    if (shape::SignedArea(v) < 0) std::reverse(v.begin(), v.end());
    return v;
}

bool IsConvex(const std::vector<Vec2>& ccwPolygon) {
    Poly all(ccwPolygon.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    return all.size() >= 3 && ConvexIndices(all, ccwPolygon);
}

std::vector<std::vector<Vec2>> Decompose(const std::vector<Vec2>& polygon, int maxVertices) {
    // The floor of 3 keeps SplitConvex moving: with 2, `end` would equal `s` and its loop would
    // not finish.
    const std::size_t maxV = static_cast<std::size_t>(std::max(3, maxVertices));
    std::vector<std::vector<Vec2>> out;
    const std::vector<Vec2> v = Cleaned(polygon);
    if (v.size() < 3) return out;
    if (IsConvex(v)) {
        SplitConvex(v, maxV, out);
        return out;
    }
    std::vector<Poly> pieces = EarClip(v);
    // Merge neighbours while the result stays convex and small enough.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < pieces.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < pieces.size() && !merged; ++j) {
                // Both pieces hold the two points of the shared edge, so two triangles join to 3 +
                // 3 - 2 = 4 points.
                if (pieces[i].size() + pieces[j].size() - 2 > maxV) continue;
                Poly joined = Join(pieces[i], pieces[j]);
                if (joined.empty() || !ConvexIndices(joined, v)) continue;
                pieces[i] = std::move(joined);
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
    for (const Poly& p : pieces) out.push_back(Points(p, v));
    return out;
}

}  // namespace eng::convex
