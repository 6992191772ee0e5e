/*
 * Fits a rectangle of the screen's shape into the drawable with Fit, then uses it in ToScreen to
 * turn pointer positions into screen units.
 */
#include "engine/render/Letterbox.h"

#include <algorithm>
#include <cstdint>

namespace eng {

Letterbox Letterbox::Fit(int drawableW, int drawableH, int screenW, int screenH) {
    Letterbox lb;
    lb.drawableW = std::max(1, drawableW);
    lb.drawableH = std::max(1, drawableH);
    lb.screenW = std::max(1, screenW);
    lb.screenH = std::max(1, screenH);
    // Integer arithmetic: the largest rectangle of the screen's shape that fits.
    if (int64_t(lb.drawableW) * lb.screenH <= int64_t(lb.drawableH) * lb.screenW) {
        // A 1920x1080 screen in a 1000x1000 drawable gets width 1000, height 562 (562.5 cut off)
        // and y 219.
        lb.width = lb.drawableW;
        lb.height = std::max(1, int(int64_t(lb.drawableW) * lb.screenH / lb.screenW));
    } else {
        lb.height = lb.drawableH;
        lb.width = std::max(1, int(int64_t(lb.drawableH) * lb.screenW / lb.screenH));
    }
    lb.x = (lb.drawableW - lb.width) / 2;
    lb.y = (lb.drawableH - lb.height) / 2;
    return lb;
}

Vec2 Letterbox::ToScreen(Vec2 p) const {
    // Flipped first, because y counts from the bottom.
    const float yUp = float(drawableH) - p.y;
    return {(p.x - float(x)) * float(screenW) / float(width), (yUp - float(y)) * float(screenH) / float(height)};
}

}  // namespace eng
