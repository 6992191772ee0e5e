// Link seam: only what the ad stack reads (the instance and its switches).
// The remote-configuration flow replaces this file.
#include "game/ads/RemoteConfig.h"

namespace pp {

RemoteConfig* RemoteConfig::instance = nullptr;

ENG_REFLECT(RemoteConfig) {}

void RemoteConfig::Awake() { instance = this; }
void RemoteConfig::Start() {}
void RemoteConfig::OnDestroy() {
    if (instance == this) instance = nullptr;
}

}  // namespace pp
