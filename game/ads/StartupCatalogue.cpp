#include "game/ads/StartupCatalogue.h"

#include "game/flow/MenuManager.h"

namespace pp {

ENG_REFLECT(StartupCatalogue) { r.field("menuManager", &StartupCatalogue::menuManager); }

void StartupCatalogue::Awake() {}

}  // namespace pp
