#include "game/ads/FirebaseEvent.h"

#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "game/ads/RemoteConfigController.h"
#include "services/Services.h"

namespace pp {

namespace {
std::vector<FirebaseEvent::LevelReport>& Reports() {
    static std::vector<FirebaseEvent::LevelReport> r;
    return r;
}
}  // namespace

void FirebaseEvent::LevelStatus(std::string platform, int lv, std::string type) {
    eng::Debug::Log("Analytics: Level_Status platform=" + platform + " Level=" + std::to_string(lv) + " Status=" + type);
    Reports().push_back({std::move(platform), lv, std::move(type)});
}

void FirebaseEvent::LogEventAdsImpresstion(std::string platform, std::string unit, std::string format, double rev,
                                           std::string network) {
    if (!RemoteConfigController::instance || !RemoteConfigController::instance->isFirebaseInitialized) return;
    if (!std::isfinite(rev) || rev < 0) {
        eng::Debug::LogError("Ad revenue from '" + platform + "' is not a usable amount (" + std::to_string(rev) +
                             "); not reported");
        return;
    }
    const std::vector<svc::Parameter> params = {
        {svc::kParamAdPlatform, platform}, {svc::kParamAdUnitName, std::move(unit)},
        {svc::kParamAdFormat, std::move(format)}, {svc::kParamValue, rev},
        {svc::kParamCurrency, std::string("USD")}, {svc::kParamAdSource, std::move(network)}};
    svc::Services::analytics().LogEvent(svc::kEventAdImpression, params);
    svc::Services::analytics().LogEvent("super_impression_ads", params);
    svc::AdjustAdRevenue revenue;
    revenue.source = platform;
    revenue.SetRevenue(rev, "USD");
    svc::Services::adjust().TrackAdRevenue(revenue);
    svc::AdjustEvent event;
    event.token = "qv2hnt";
    event.SetRevenue(rev, "USD");
    svc::Services::adjust().TrackEvent(event);
}

const std::vector<FirebaseEvent::LevelReport>& FirebaseEvent::levelReports() { return Reports(); }
void FirebaseEvent::ClearRecords() { Reports().clear(); }

}  // namespace pp
