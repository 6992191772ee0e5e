// The game's random numbers: one deterministic xorshift128 stream shared by
// all callers, so a run started with the same seed (`--seed`) replays the
// same numbers on every machine and library version.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace eng {

struct Random {
    // Restarts the stream. Until the first call the stream is seeded from the clock.
    static void InitState(uint32_t seed);
    // An integer in [minIncl, maxExcl); minIncl when maxExcl <= minIncl.
    static int Range(int minIncl, int maxExcl);
    // A float between the two bounds, both ends possible (either order).
    static float Range(float minIncl, float maxIncl);
    // A float in [0, 1], both ends possible.
    static float value();
    // A point inside (or on) the unit circle, uniformly distributed.
    static Vec2 insideUnitCircle();
    // The next raw 32-bit output of the generator.
    static uint32_t NextUInt();
};

}  // namespace eng
