#include "game/ads/StartupCatalogue.h"

#include "engine/core/Log.h"
#include "game/flow/MenuManager.h"

namespace pp {

ENG_REFLECT(StartupCatalogue) {
    r.field("menuManager", &StartupCatalogue::menuManager);
    r.validator([](const StartupCatalogue& s, const auto& report) {
        if (!s.menuManager) report("menuManager", "the level catalogue to build is not set");
    });
}

void StartupCatalogue::Awake() {
    if (!menuManager) {
        eng::Debug::LogError("StartupCatalogue: menuManager is not set; the level catalogue stays empty");
        return;
    }
    // No level list is served yet: "" makes the catalogue use the stored or built-in list.
    menuManager->ConvertDataLevels("");
}

}  // namespace pp
