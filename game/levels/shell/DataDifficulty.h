// One pass of the shell game: how many swaps, and how long each takes.
#pragma once

#include "engine/core/Reflection.h"

namespace pp {

struct DataDifficulty {
    ENG_RECORD(DataDifficulty)
    int countSwap = 3;
    float swapTime = 0.7f;
};

}  // namespace pp
