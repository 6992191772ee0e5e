#include "game/flow/MenuEventManager.h"

#include "engine/core/Log.h"

namespace pp {

ENG_REFLECT(MenuEventManager) {
    r.field("eventLevels", &MenuEventManager::eventLevels);
    r.method("OpenEventLevel", &MenuEventManager::OpenEventLevel);
    r.method("ReloadEventLevel", &MenuEventManager::ReloadEventLevel);
    r.method("SetIconAd", &MenuEventManager::SetIconAd);
}

namespace {
void NotInThisBuild() { eng::Debug::Log("event levels are not part of this build"); }
}  // namespace

// The event menu's entry points exist so the shared flow can name them; the
// event catalogues come with their own work.
void MenuEventManager::OpenEventLevel(int) { NotInThisBuild(); }
void MenuEventManager::ReloadEventLevel(int) { NotInThisBuild(); }
void MenuEventManager::SetIconAd() { NotInThisBuild(); }

}  // namespace pp
