/*
 * Registers four fields and WarpText with reflection under their string names. The method bodies,
 * the lifecycle ones included, are empty, so calling them changes nothing.
 */
#include "game/levels/TextOnCurve.h"

namespace pp {

ENG_REFLECT(TextOnCurve) {
    r.field("text", &TextOnCurve::text);
    r.field("vertexCurve", &TextOnCurve::vertexCurve);
    r.field("yCurveScaling", &TextOnCurve::yCurveScaling);
    r.field("isForceUpdatingMesh", &TextOnCurve::isForceUpdatingMesh);
    r.method("WarpText", &TextOnCurve::WarpText);
}

TextOnCurve::TextOnCurve() = default;
void TextOnCurve::WarpText() {}
void TextOnCurve::Awake() {}
void TextOnCurve::OnEnable() {}
void TextOnCurve::OnDisable() {}

}  // namespace pp
