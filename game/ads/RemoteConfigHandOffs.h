// The calls remote configuration hands its values on with: the level list to
// the catalogue, the ad icons of the event menus, the ad stack and the native
// ads. By default they reach the real receivers; tests swap in recorders with
// ScopedRemoteConfigHandOffs to see every call and its arguments.
#pragma once

#include <functional>
#include <string>

namespace pp {

class LevelListReceiver;
class AdIconReceiver;

struct RemoteConfigHandOffs {
    std::function<void(LevelListReceiver&, const std::string& levels)> convertDataLevels;
    std::function<void(AdIconReceiver&)> setIconAd;
    std::function<void(const std::string& dataNetwork, const std::string& adsConfig, int enableAdjust)> startAdStack;
    std::function<void()> initNativeData;                        // AdmobManager::instance, when there is one
    std::function<void(const std::string& config)> initNativeFull;  // NativeFull::instance, when there is one

    // The real receivers.
    static RemoteConfigHandOffs Real();
    // What the components call (Real() unless a test replaced it).
    static const RemoteConfigHandOffs& Current();
};

// Replaces the hand-offs while it lives (main thread, tests).
class ScopedRemoteConfigHandOffs {
public:
    explicit ScopedRemoteConfigHandOffs(RemoteConfigHandOffs handOffs);
    ~ScopedRemoteConfigHandOffs();
    ScopedRemoteConfigHandOffs(const ScopedRemoteConfigHandOffs&) = delete;
    ScopedRemoteConfigHandOffs& operator=(const ScopedRemoteConfigHandOffs&) = delete;

private:
    RemoteConfigHandOffs previous_;
};

}  // namespace pp
