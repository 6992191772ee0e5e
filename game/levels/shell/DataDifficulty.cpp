/*
 * Exposes a pass's two tuning values to reflection, each with a lower bound.
 */
#include "game/levels/shell/DataDifficulty.h"

namespace pp {

ENG_REFLECT(DataDifficulty) {
    r.field("countSwap", &DataDifficulty::countSwap).min(1);
    r.field("swapTime", &DataDifficulty::swapTime).min(0);  // seconds
}

}  // namespace pp
