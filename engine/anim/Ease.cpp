/*
 * Evaluates easing curves and converts eases to and from the names used in scene data.
 * EaseEvaluate settles both ends itself and passes only progress strictly between 0 and 1 through
 * Run to a tweeny curve. The two name functions share the EnumTraits table declared by ENG_ENUM in
 * the header, so a new ease has to be added to the enum, to that list and to the switch here.
 */
#include "engine/anim/Ease.h"

#include <tweeny/easing.h>

namespace eng {

namespace {
// Each curve evaluated from 0 to 1 in float.
template <class Curve>
float Run(const Curve& curve, float t) {
    // The bounds 0 and 1 make the result the eased fraction itself: quadraticIn at t = 0.5 gives
    // 0.25. The template keyword is needed because the type of curve depends on Curve.
    return curve.template run<float>(t, 0.f, 1.f);
}
}  // namespace

float EaseEvaluate(Ease ease, float t) {
    // The library's exponential curves stop about 0.001 short of their ends,
    // and the elastic ones snap near them; pinning the ends makes every tween
    // start on its start value and finish exactly on its target.
    if (!(t > 0.f)) return 0.f;  // also NaN
    if (t >= 1.f) return 1.f;
    using E = tweeny::easing;
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out an ease missing here.
    switch (ease) {
        case Ease::Linear: return Run(E::linear, t);
        case Ease::InSine: return Run(E::sinusoidalIn, t);
        case Ease::OutSine: return Run(E::sinusoidalOut, t);
        case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
        case Ease::InQuad: return Run(E::quadraticIn, t);
        case Ease::OutQuad: return Run(E::quadraticOut, t);
        case Ease::InOutQuad: return Run(E::quadraticInOut, t);
        case Ease::InCubic: return Run(E::cubicIn, t);
        case Ease::OutCubic: return Run(E::cubicOut, t);
        case Ease::InOutCubic: return Run(E::cubicInOut, t);
        case Ease::InQuart: return Run(E::quarticIn, t);
        case Ease::OutQuart: return Run(E::quarticOut, t);
        case Ease::InOutQuart: return Run(E::quarticInOut, t);
        case Ease::InQuint: return Run(E::quinticIn, t);
        case Ease::OutQuint: return Run(E::quinticOut, t);
        case Ease::InOutQuint: return Run(E::quinticInOut, t);
        case Ease::InExpo: return Run(E::exponentialIn, t);
        case Ease::OutExpo: return Run(E::exponentialOut, t);
        case Ease::InOutExpo: return Run(E::exponentialInOut, t);
        case Ease::InCirc: return Run(E::circularIn, t);
        case Ease::OutCirc: return Run(E::circularOut, t);
        case Ease::InOutCirc: return Run(E::circularInOut, t);
        case Ease::InBack: return Run(E::backIn, t);
        case Ease::OutBack: return Run(E::backOut, t);
        case Ease::InOutBack: return Run(E::backInOut, t);
        case Ease::InElastic: return Run(E::elasticIn, t);
        case Ease::OutElastic: return Run(E::elasticOut, t);
        case Ease::InOutElastic: return Run(E::elasticInOut, t);
        case Ease::InBounce: return Run(E::bounceIn, t);
        case Ease::OutBounce: return Run(E::bounceOut, t);
        case Ease::InOutBounce: return Run(E::bounceInOut, t);
    }
    return t;  // a value outside the enumeration (cast from bad data): linear
}

const char* EaseName(Ease ease) {
    const char* n = EnumTraits<Ease>::info().NameOf(static_cast<int64_t>(ease));
    // NameOf gives null for a value without a name; callers always get a printable string.
    return n ? n : "?";
}

bool EaseFromName(std::string_view name, Ease& out, std::string& error) {
    const EnumInfo& info = EnumTraits<Ease>::info();
    int64_t v = 0;
    // out is written only on a match, so after a failure it still holds what the caller put there.
    if (info.ValueOf(name, v)) {
        out = static_cast<Ease>(v);
        return true;
    }
    error = "unknown ease \"" + std::string(name) + "\"; expected one of ";
    for (std::size_t i = 0; i < info.values.size(); ++i) {
        // The separator goes before every name but the first, which leaves no trailing comma.
        if (i) error += ", ";
        error += info.values[i].first;
    }
    return false;
}

}  // namespace eng
