// Entry points remote configuration and the ad stack call; filled in by the
// native-ads work (the full-screen native ad and its configuration). No
// behaviour yet: configEnabled() is false, so nothing asks it to show.
#include "game/native/NativeFull.h"

#include "engine/core/SceneSingleton.h"

namespace pp {

NativeFull* NativeFull::instance = nullptr;

ENG_REFLECT(NativeFull) {}

void NativeFull::Awake() {
    eng::SceneSingleton<NativeFull>::Claim(instance, *this, eng::SecondInstance::DestroysItsObject);
}
void NativeFull::OnDestroy() {
    eng::SceneSingleton<NativeFull>::Release(instance, *this);
}
void NativeFull::InitData(std::string) {}
void NativeFull::ShowNativeFull() {}
void NativeFull::ActiveNA() {}
void NativeFull::DestroyNativeFull() {}

}  // namespace pp
