/*
 * Turns a screen size into screen pixels per canvas unit, either as a fixed factor or as a blend
 * of the width and height ratios.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace eng {

ENG_REFLECT(CanvasScaler) {
    r.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    r.field("referenceResolution", &CanvasScaler::referenceResolution);
    r.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight).range(0, 1);
    r.field("scaleFactor", &CanvasScaler::scaleFactor).above(0);
    r.validator([](const CanvasScaler& s, const auto& report) {
        if (s.referenceResolution.x <= 0 || s.referenceResolution.y <= 0)
            report("referenceResolution", "both sides must be positive");
    });
}

float CanvasScaler::ScaleFor(Vec2 screenSize) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // Keeps zero or negative sizes out of the divisions and logarithms below.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0) return 1;
    const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    const float logW = std::log2(screenSize.x / referenceResolution.x);
    const float logH = std::log2(screenSize.y / referenceResolution.y);
    // With a 1080x1920 reference, a 2160x1920 screen and match 0.25, logW is 1 and logH 0, so the
    // result is 2^0.75, about 1.68.
    return std::exp2(logW + (logH - logW) * match);
}

}  // namespace eng
