// Link-time fallbacks for the ad stack's entry points the placements, the
// reports and the `ads` dump call (AdsControl, the two remote-configuration
// components). Their owners' ordinary definitions replace these as soon as
// they are in the build (every program links the whole game archive); until
// then there is no ad stack: no instance, and its calls do nothing.
#include "game/ads/AdsControl.h"
#include "game/ads/RemoteConfig.h"
#include "game/ads/RemoteConfigController.h"

namespace pp {

[[gnu::weak]] AdsControl* AdsControl::Instance = nullptr;
[[gnu::weak]] void AdsControl::Init(std::string) {}
[[gnu::weak]] void AdsControl::ShowFAAds() {}
[[gnu::weak]] void AdsControl::ShowReward(std::function<void()>) {}
[[gnu::weak]] void AdsControl::ShowBanner() {}
[[gnu::weak]] void AdsControl::ShowOpenAds() {}
[[gnu::weak]] RemoteConfig* RemoteConfig::instance = nullptr;
[[gnu::weak]] RemoteConfigController* RemoteConfigController::instance = nullptr;

}  // namespace pp
