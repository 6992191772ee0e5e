/*
 * Registers both numbers of a catalogue entry with reflection by name.
 */
#include "game/flow/DataLevel.h"

namespace pp {

ENG_REFLECT(DataLevel) {
    r.field("indexLevelInResources", &DataLevel::indexLevelInResources);
    r.field("currentIndexLevel", &DataLevel::currentIndexLevel);
}

}  // namespace pp
