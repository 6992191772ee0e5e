// Scales a canvas (on the same object) so that UI authored for a reference
// resolution keeps its proportions on other screens.
//
//  - ConstantPixelSize: canvas units are `scaleFactor` screen pixels.
//  - ScaleWithScreenSize: the scale blends the width ratio and the height
//    ratio logarithmically by `matchWidthOrHeight` (0 = match width,
//    1 = match height), so 0.5 on a screen twice as wide and equally tall
//    gives sqrt(2), the geometric mean.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class CanvasScaler : public Behaviour {
    ENG_CLASS(CanvasScaler, Behaviour)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0;  // 0..1
    float scaleFactor = 1;         // ConstantPixelSize

    // Screen pixels per canvas unit for a screen of the given size.
    float ScaleFor(Vec2 screenSize) const;
};

}  // namespace eng

ENG_ENUM(eng::CanvasScaler::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
