// Interstitial placements as served: per placement name, whether it shows,
// the minimum seconds since the last interstitial, the level it unlocks at;
// and the banner switch.
#pragma once

#include <map>
#include <string>

#include "engine/core/Reflection.h"

namespace pp {

struct StructInfoAds {
    ENG_RECORD(StructInfoAds)
    bool IsShow = false;
    float TimeShow = 0;
    int LevelUnlock = 0;
};

struct StructAdsConfig {
    ENG_RECORD(StructAdsConfig)
    StructInfoAds ConfigBanner;
    std::map<std::string, StructInfoAds> StructAds;  // keys exactly as PositionAds names
};

}  // namespace pp
