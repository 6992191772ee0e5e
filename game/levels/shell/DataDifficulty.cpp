#include "game/levels/shell/DataDifficulty.h"

namespace pp {

ENG_REFLECT(DataDifficulty) {
    r.field("countSwap", &DataDifficulty::countSwap);
    r.field("swapTime", &DataDifficulty::swapTime);
}

}  // namespace pp
