// Places rectangles on power-of-two pages. Each page is the smallest
// power-of-two size (area first, then the squarer shape) that takes every
// rectangle still to place; when even the largest page cannot take them all,
// a largest page is filled and the rest go on further pages.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace atlasbake {

struct PackSize {
    int width = 0, height = 0;
};

struct PackPlacement {
    int page = -1;
    int x = 0, y = 0;  // top-left corner, y down (image rows)
};

struct PackResult {
    std::vector<PackSize> pages;
    std::vector<PackPlacement> placements;  // one per input rectangle, same order
};

// Rectangles keep their order in the result. Fails (and names the index) when
// a rectangle is larger than `maxPageSize` on a side or not positive.
// The outcome depends only on the input, so bakes are reproducible.
bool PackRects(std::span<const PackSize> rects, int maxPageSize, PackResult& out, std::string& error);

}  // namespace atlasbake
