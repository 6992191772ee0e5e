// Where the game finds the outside services. Nothing installed: null backends
// that record nothing and never complete (engine-only tests, tools). The
// simulated backends (services/sim) install themselves for a run.
#pragma once

#include <memory>

#include "services/AdMob.h"
#include "services/Analytics.h"
#include "services/Attribution.h"
#include "services/LocalNotifications.h"
#include "services/MaxSdk.h"
#include "services/RemoteConfigService.h"

namespace svc {

struct Backends {
    std::shared_ptr<IMaxSdk> max;
    std::shared_ptr<IAdMob> admob;
    std::shared_ptr<IRemoteConfigService> remoteConfig;
    std::shared_ptr<IAnalytics> analytics;
    std::shared_ptr<IAdjust> adjust;
    std::shared_ptr<INotifications> notifications;
};

struct Services {
    static IMaxSdk& max();
    static IAdMob& admob();
    static IRemoteConfigService& remoteConfig();
    static IAnalytics& analytics();
    static IAdjust& adjust();
    static INotifications& notifications();
    // Missing members keep (or get) null backends.
    static void Install(Backends backends);
    static void Reset();
};

}  // namespace svc
