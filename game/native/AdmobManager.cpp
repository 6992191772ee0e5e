// Entry points remote configuration and the ad stack call; filled in by the
// native-ads work (loading native ads of the second SDK). No behaviour yet.
#include "game/native/AdmobManager.h"

#include "engine/core/SceneSingleton.h"

namespace pp {

AdmobManager* AdmobManager::instance = nullptr;

ENG_REFLECT(AdmobManager) {}

void AdmobManager::Awake() {
    eng::SceneSingleton<AdmobManager>::Claim(instance, *this);
}
void AdmobManager::OnDestroy() {
    eng::SceneSingleton<AdmobManager>::Release(instance, *this);
}
void AdmobManager::InitNativeData() {}
void AdmobManager::CheckToLoadNative() {}

}  // namespace pp
