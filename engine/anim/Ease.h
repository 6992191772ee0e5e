// Easing curves for tweens and sequences. Every ease maps 0 to 0 and 1 to 1;
// Back and Elastic overshoot in between. The curves come from tweeny's easing
// functions; this file only names them so scene data can pick one by name
// ("ease": "OutCubic").
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace eng {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// What a tween uses unless SetEase says otherwise: fast start, gentle stop.
// Sequences run their own timeline Linear unless given an ease.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased progress for `t` in [0, 1] (clamped). Exactly 0 at t <= 0 and
// exactly 1 at t >= 1 for every ease, so a tween always ends on its target.
float EaseEvaluate(Ease ease, float t);

// "OutQuad" for Ease::OutQuad.
const char* EaseName(Ease ease);

// The ease named `name` (exact, as in scene data). False with a message
// naming the bad value and the accepted names otherwise.
bool EaseFromName(std::string_view name, Ease& out, std::string& error);

}  // namespace eng

ENG_ENUM(eng::Ease, Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
         InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo, InCirc, OutCirc,
         InOutCirc, InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic, InBounce, OutBounce, InOutBounce)
