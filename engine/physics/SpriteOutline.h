// Outlines of the opaque part of an image, for colliders fitted to sprites.
// Works on a plain alpha grid so it does not depend on how texels are stored.
//
// Tracing runs marching squares over the texel centres: the outline passes
// half-way between an opaque and a transparent texel, so straight edges lie on
// the texel borders and single-texel corners are cut diagonally. Texels that
// touch only at a corner belong to one region. Holes are filled, and regions
// lying inside another region's hole are dropped.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng::outline {

// Row-major from the bottom row: texel (0, 0) is the bottom-left one.
struct AlphaGrid {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
    uint8_t at(int x, int y) const;  // 0 outside the grid
};

struct FitOptions {
    uint8_t threshold = 128;  // a texel is opaque from this alpha on
    float tolerance = 1.0f;   // how far (texels) the simplified outline may stray
    float minArea = 2.0f;     // outlines smaller than this (texels squared) are specks and dropped
};

// Closed outlines in texel units (origin at the grid's bottom-left corner),
// counter-clockwise, without the closing repeat of the first point.
std::vector<std::vector<Vec2>> TraceOutlines(const AlphaGrid& grid, uint8_t threshold);

// Douglas-Peucker on a closed outline. The result stays a simple polygon: when
// simplifying would make it cross itself the tolerance is lowered.
std::vector<Vec2> SimplifyLoop(const std::vector<Vec2>& loop, float tolerance);

// Trace, simplify and drop specks.
std::vector<std::vector<Vec2>> FitOutlines(const AlphaGrid& grid, const FitOptions& options = {});

bool IsSimple(const std::vector<Vec2>& loop);

}  // namespace eng::outline
