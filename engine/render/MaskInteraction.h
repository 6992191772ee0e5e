// How a renderer reacts to the sprite masks of the frame. Masks act on every
// renderer whose interaction matches, wherever it sits in the hierarchy.
#pragma once

#include "engine/core/Reflection.h"

namespace eng {

enum class MaskInteraction {
    None,                // masks do not affect it
    VisibleInsideMask,   // drawn only where some mask covers the screen
    VisibleOutsideMask,  // drawn only where no mask covers the screen
};

}  // namespace eng

ENG_ENUM(eng::MaskInteraction, None, VisibleInsideMask, VisibleOutsideMask)
