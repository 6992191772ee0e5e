// Starting the ad stack from remote configuration: the placements' StartInit
// with the mediation text, the placement text and the attribution switch.
#pragma once

#include <string>

namespace pp {

// AdsManager::instance->StartInit(data, structAds, enableAdjust); nothing
// when there is no AdsManager.
void StartAdStack(std::string data, std::string structAds, int enableAdjust);

}  // namespace pp
