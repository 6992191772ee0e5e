/*
 * Binds the members of the ad placement records to the names that reflection reads and writes them
 * by.
 */
#include "game/ads/StructAdsConfig.h"

namespace pp {

ENG_REFLECT(StructInfoAds) {
    r.field("IsShow", &StructInfoAds::IsShow);
    r.field("TimeShow", &StructInfoAds::TimeShow);
    r.field("LevelUnlock", &StructInfoAds::LevelUnlock);
}

ENG_REFLECT(StructAdsConfig) {
    r.field("ConfigBanner", &StructAdsConfig::ConfigBanner);
    r.field("StructAds", &StructAdsConfig::StructAds);
}

}  // namespace pp
