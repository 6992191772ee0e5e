// Bends a text label along a curve: each character is lifted by the curve at
// its place along the text and turned to follow the slope.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"

namespace pp {

class TextOnCurve : public eng::MonoBehaviour {
    ENG_CLASS(TextOnCurve, eng::MonoBehaviour)
public:
    eng::Ref<eng::Component> text;  // a TextLabel or a UIText (default: the one on this object)
    eng::AnimationCurve vertexCurve;
    float yCurveScaling = 50;      // lift at the curve's 1, in text units (100 per world unit)
    bool isForceUpdatingMesh = false;

    TextOnCurve();
    void WarpText();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int subscription_ = 0;
};

}  // namespace pp
