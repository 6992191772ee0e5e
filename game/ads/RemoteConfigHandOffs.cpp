/*
 * Keeps one process-wide set of callbacks that pass served configuration values on, filled on
 * first use with calls to the real receivers. Current() reads that set, and a
 * ScopedRemoteConfigHandOffs exchanges it and puts the former one back when destroyed, so nested
 * scopes must end in reverse order of creation.
 */
#include "game/ads/RemoteConfigHandOffs.h"

#include <utility>

#include "game/ads/AdsStartup.h"
#include "game/ads/RemoteConfigReceivers.h"
#include "game/native/AdmobManager.h"
#include "game/native/NativeFull.h"

namespace pp {

namespace {
// Looks the instance up at call time, so a manager that appears after Real() ran is still reached;
// with none the call does nothing.
void InitNativeData() {
    if (AdmobManager::instance) AdmobManager::instance->InitNativeData();
}
void InitNativeFull(const std::string& config) {
    if (NativeFull::instance) NativeFull::instance->InitData(config);
}

RemoteConfigHandOffs& Slot() {
    static RemoteConfigHandOffs current = RemoteConfigHandOffs::Real();
    return current;
}
}  // namespace

RemoteConfigHandOffs RemoteConfigHandOffs::Real() {
    RemoteConfigHandOffs h;
    h.convertDataLevels = [](LevelListReceiver& m, const std::string& levels) { m.ConvertDataLevels(levels); };
    h.setIconAd = [](AdIconReceiver& m) { m.SetIconAd(); };
    h.startAdStack = [](const std::string& data, const std::string& adsConfig, int enableAdjust) {
        StartAdStack(data, adsConfig, enableAdjust);
    };
    h.initNativeData = [] { InitNativeData(); };
    h.initNativeFull = [](const std::string& config) { InitNativeFull(config); };
    return h;
}

const RemoteConfigHandOffs& RemoteConfigHandOffs::Current() { return Slot(); }

ScopedRemoteConfigHandOffs::ScopedRemoteConfigHandOffs(RemoteConfigHandOffs handOffs)
    : previous_(std::exchange(Slot(), std::move(handOffs))) {}

ScopedRemoteConfigHandOffs::~ScopedRemoteConfigHandOffs() { Slot() = std::move(previous_); }

}  // namespace pp
