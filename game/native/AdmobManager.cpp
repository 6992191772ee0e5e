// Entry points remote configuration and the ad stack call; filled in by the
// native-ads work (loading native ads of the second SDK). No behaviour yet.
#include "game/native/AdmobManager.h"

namespace pp {

AdmobManager* AdmobManager::instance = nullptr;

ENG_REFLECT(AdmobManager) {}

void AdmobManager::Awake() {
    if (!instance) instance = this;
}
void AdmobManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}
void AdmobManager::InitNativeData() {}
void AdmobManager::CheckToLoadNative() {}

}  // namespace pp
