#include "engine/physics/SpriteOutline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/ConvexDecomposition.h"
#include "engine/physics/ShapeMath.h"

namespace eng::outline {

namespace {

// Points on the half-texel lattice in doubled integer coordinates.
struct P2 {
    int x, y;
};
int64_t Key(P2 p) { return (static_cast<int64_t>(p.x) << 32) ^ static_cast<int64_t>(static_cast<uint32_t>(p.y)); }

// Douglas-Peucker over the open chain pts[first..last], marking points to keep.
void Reduce(const std::vector<Vec2>& pts, std::size_t first, std::size_t last, float tol, std::vector<char>& keep) {
    std::vector<std::pair<std::size_t, std::size_t>> stack{{first, last}};
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        float worst = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const float d = shape::SegmentDistance(pts[i], pts[a], pts[b]);
            if (d > worst) { worst = d; at = i; }
        }
        if (worst > tol) {
            keep[at] = 1;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
}

bool SegmentsTouch(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    const float d1 = shape::Cross(c, d, a), d2 = shape::Cross(c, d, b), d3 = shape::Cross(a, b, c), d4 = shape::Cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    auto on = [](Vec2 p, Vec2 q, Vec2 r, float cr) {  // r on segment pq when collinear
        return cr == 0 && std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return on(c, d, a, d1) || on(c, d, b, d2) || on(a, b, c, d3) || on(a, b, d, d4);
}

}  // namespace

uint8_t AlphaGrid::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    return i < alpha.size() ? alpha[i] : 0;
}

std::vector<std::vector<Vec2>> TraceOutlines(const AlphaGrid& grid, uint8_t threshold) {
    std::vector<std::vector<Vec2>> out;
    if (grid.width <= 0 || grid.height <= 0) return out;
    const uint8_t cut = std::max<uint8_t>(threshold, 1);  // fully transparent texels never count
    auto solid = [&](int x, int y) { return grid.at(x, y) >= cut; };

    // Each cell spans four texel centres; corners counter-clockwise from the
    // bottom-left, edge k runs from corner k to corner k+1. A contour segment
    // leaves through an edge where the walk goes from opaque to transparent
    // and enters at the next crossing round the cell, which keeps the opaque
    // side on its left (outer outlines counter-clockwise) and joins texels
    // that touch at a corner.
    struct Segment {
        P2 from, to;
    };
    std::vector<Segment> segments;
    for (int j = -1; j < grid.height; ++j) {
        for (int i = -1; i < grid.width; ++i) {
            const bool c[4] = {solid(i, j), solid(i + 1, j), solid(i + 1, j + 1), solid(i, j + 1)};
            const P2 mid[4] = {{2 * i + 2, 2 * j + 1}, {2 * i + 3, 2 * j + 2}, {2 * i + 2, 2 * j + 3}, {2 * i + 1, 2 * j + 2}};
            int crossings[4];
            int n = 0;
            for (int k = 0; k < 4; ++k)
                if (c[k] != c[(k + 1) % 4]) crossings[n++] = k;
            for (int m = 0; m < n; ++m) {
                const int k = crossings[m];
                if (!c[k]) continue;  // an entry
                segments.push_back({mid[k], mid[crossings[(m + 1) % n]]});
            }
        }
    }

    std::unordered_map<int64_t, std::size_t> byStart;
    byStart.reserve(segments.size());
    for (std::size_t s = 0; s < segments.size(); ++s) byStart.emplace(Key(segments[s].from), s);
    std::vector<char> used(segments.size(), 0);
    std::vector<std::vector<Vec2>> outer, holes;
    for (std::size_t s0 = 0; s0 < segments.size(); ++s0) {
        if (used[s0]) continue;
        std::vector<Vec2> loop;
        for (std::size_t s = s0; !used[s];) {
            used[s] = 1;
            loop.push_back({segments[s].from.x * 0.5f, segments[s].from.y * 0.5f});
            auto it = byStart.find(Key(segments[s].to));
            if (it == byStart.end()) break;  // cannot happen on a closed lattice; stop rather than loop
            s = it->second;
        }
        std::vector<Vec2> cleaned = convex::Cleaned(loop);
        if (cleaned.size() < 3) continue;
        // Cleaned() makes every loop counter-clockwise; the traced winding says which are holes.
        (shape::SignedArea(loop) > 0 ? outer : holes).push_back(std::move(cleaned));
    }
    // Holes are filled; a region inside another one (it sits in that one's hole) goes.
    for (std::size_t a = 0; a < outer.size(); ++a) {
        bool inside = false;
        for (std::size_t b = 0; b < outer.size() && !inside; ++b)
            inside = b != a && shape::PointInPolygon(outer[b], outer[a][0]) &&
                     std::fabs(shape::SignedArea(outer[b])) > std::fabs(shape::SignedArea(outer[a]));
        if (!inside) out.push_back(outer[a]);
    }
    return out;
}

bool IsSimple(const std::vector<Vec2>& loop) {
    const std::size_t n = loop.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;  // neighbours share a point
            if (SegmentsTouch(loop[i], loop[(i + 1) % n], loop[j], loop[(j + 1) % n])) return false;
        }
    }
    return true;
}

std::vector<Vec2> SimplifyLoop(const std::vector<Vec2>& loop, float tolerance) {
    const std::size_t n = loop.size();
    if (n <= 3 || !(tolerance > 0)) return loop;
    // Split the closed loop at the point farthest from the first one.
    std::size_t far = 0;
    float best = -1;
    for (std::size_t i = 1; i < n; ++i) {
        const float d = (loop[i] - loop[0]).sqrMagnitude();
        if (d > best) { best = d; far = i; }
    }
    std::vector<Vec2> ring(loop);
    ring.push_back(loop[0]);  // close it so the second chain ends at the start
    const float area = shape::SignedArea(loop);
    for (float tol = tolerance; tol >= 0.05f; tol *= 0.5f) {
        std::vector<char> keep(ring.size(), 0);
        keep[0] = keep[far] = keep[n] = 1;
        Reduce(ring, 0, far, tol, keep);
        Reduce(ring, far, n, tol, keep);
        std::vector<Vec2> out;
        for (std::size_t i = 0; i < n; ++i)
            if (keep[i]) out.push_back(ring[i]);
        if (out.size() >= 3 && IsSimple(out) && (shape::SignedArea(out) > 0) == (area > 0)) return out;
    }
    return loop;
}

std::vector<std::vector<Vec2>> FitOutlines(const AlphaGrid& grid, const FitOptions& options) {
    std::vector<std::vector<Vec2>> out;
    for (auto& loop : TraceOutlines(grid, options.threshold)) {
        if (std::fabs(shape::SignedArea(loop)) < options.minArea) continue;
        std::vector<Vec2> simple = convex::Cleaned(SimplifyLoop(loop, options.tolerance));
        if (simple.size() >= 3) out.push_back(std::move(simple));
    }
    return out;
}

}  // namespace eng::outline
