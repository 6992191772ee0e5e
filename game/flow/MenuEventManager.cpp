#include "game/flow/MenuEventManager.h"

namespace pp {

ENG_REFLECT(MenuEventManager) {
    r.field("eventLevels", &MenuEventManager::eventLevels);
    r.method("OpenEventLevel", &MenuEventManager::OpenEventLevel);
    r.method("ReloadEventLevel", &MenuEventManager::ReloadEventLevel);
    r.method("SetIconAd", &MenuEventManager::SetIconAd);
}

void MenuEventManager::OpenEventLevel(int) {}
void MenuEventManager::ReloadEventLevel(int) {}
void MenuEventManager::SetIconAd() {}

}  // namespace pp
