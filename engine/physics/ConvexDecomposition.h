// Splitting a simple polygon into the convex pieces Box2D accepts: ear
// clipping into triangles, then merging neighbours while the union stays
// convex and within the vertex limit.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng::convex {

// Drops repeated and collinear points and returns the polygon counter-clockwise.
std::vector<Vec2> Cleaned(const std::vector<Vec2>& polygon);

bool IsConvex(const std::vector<Vec2>& ccwPolygon);

// Convex pieces (counter-clockwise, 3..maxVertices points each) whose union is
// `polygon`, a simple polygon in either winding. Fewer than 3 usable points
// give no pieces.
std::vector<std::vector<Vec2>> Decompose(const std::vector<Vec2>& polygon, int maxVertices = 8);

}  // namespace eng::convex
