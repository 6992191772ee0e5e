// Link seam: only what the ad stack reads (the instance and its
// isFirebaseInitialized gate). The remote-configuration flow replaces this file.
#include "game/ads/RemoteConfigController.h"

namespace pp {

RemoteConfigController* RemoteConfigController::instance = nullptr;

ENG_REFLECT(RemoteConfigController) {}

void RemoteConfigController::Awake() { instance = this; }
void RemoteConfigController::Start() {}
void RemoteConfigController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace pp
