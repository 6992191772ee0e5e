// Where the logical frame sits in a window: a centred rectangle scaled to
// fit, with bars on the long sides. The renderer draws the frame there and
// input maps touches back through the same rectangle, so the two agree.
#pragma once

#include "engine/core/Math.h"

namespace eng {

struct Letterbox {
    // The frame's rectangle in drawable pixels, origin bottom-left.
    int x = 0, y = 0, width = 1, height = 1;
    int drawableW = 1, drawableH = 1;
    int screenW = 1, screenH = 1;

    static Letterbox Fit(int drawableW, int drawableH, int screenW, int screenH);
    // A drawable pixel position as SDL reports it (origin top-left, y down)
    // -> logical screen pixels (origin bottom-left, y up). Points on the bars
    // map outside 0..screen size.
    Vec2 ToScreen(Vec2 topLeftPx) const;
};

}  // namespace eng
