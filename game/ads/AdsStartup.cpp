// Link-time fallbacks for the entry points remote configuration calls on the
// ad placements and the native-ads seams. Their owners' definitions (ordinary,
// strong symbols in AdsManager.cpp, AdmobManager.cpp and NativeFull.cpp)
// replace these as soon as they are in the build; until then the ad stack is
// not there to start and says so, and no native-ads component exists.
#include "game/ads/AdsStartup.h"

#include "engine/core/Log.h"
#include "game/native/AdmobManager.h"
#include "game/native/NativeFull.h"

namespace pp {

[[gnu::weak]] void StartAdStack(std::string data, std::string structAds, int enableAdjust) {
    eng::Debug::LogWarning("StartAdStack: the ad placements are not in this build; not started (dataNetwork " +
                           std::to_string(data.size()) + " chars, ads_config " + std::to_string(structAds.size()) +
                           " chars, enableAdjust " + std::to_string(enableAdjust) + ")");
}

[[gnu::weak]] AdmobManager* AdmobManager::instance = nullptr;
[[gnu::weak]] void AdmobManager::InitNativeData() {}
[[gnu::weak]] NativeFull* NativeFull::instance = nullptr;
[[gnu::weak]] void NativeFull::InitData(std::string) {}

}  // namespace pp
