/*
 * Registers both receiver interfaces with the reflection system as abstract types.
 */
#include "game/ads/RemoteConfigReceivers.h"

namespace pp {

ENG_REFLECT(LevelListReceiver) { r.abstract(); }
ENG_REFLECT(AdIconReceiver) { r.abstract(); }

}  // namespace pp
