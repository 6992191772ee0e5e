// One entry of the level catalogue: which template fills which menu slot.
#pragma once

#include "engine/core/Reflection.h"

namespace pp {

struct DataLevel {
    ENG_RECORD(DataLevel)
    int indexLevelInResources = 0;  // index into MenuManager::levelTemplates / spriteThumnailLevel
    int currentIndexLevel = 0;      // menu slot (0-based)
};

}  // namespace pp
