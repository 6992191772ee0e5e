// Bends a text label along a curve: each character is lifted by the curve at
// its place along the text and turned to follow the slope.
//
// Works on a world label (TextLabel) or UI text (UIText); the label's own
// units are used throughout, so on a world label 100 units are one world unit
// (yCurveScaling 60 lifts the middle by 0.6). Re-bends once per text change
// (TextChanged notice) and restores the flat text when disabled.
#pragma once

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Component.h"

namespace eng {
class Object;
}

namespace pp {

class TextOnCurve : public eng::MonoBehaviour {
    ENG_CLASS(TextOnCurve, eng::MonoBehaviour)
public:
    eng::Ref<eng::Component> text;  // a TextLabel or a UIText (default: the one on this object)
    eng::AnimationCurve vertexCurve;
    float yCurveScaling = 50;      // lift at the curve's 1, in text units (100 per world unit)
    bool isForceUpdatingMesh = false;

    TextOnCurve();
    ~TextOnCurve() override;
    void WarpText();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ReactToTextChanged(eng::Object* obj);
    void Unsubscribe();

    int subscription_ = 0;
};

}  // namespace pp
