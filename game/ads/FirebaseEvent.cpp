/*
 * Sends level progress to analytics, and paid ad impressions to both analytics and attribution.
 * Level reports are sent unconditionally and also kept in a list for this run. Impressions first
 * pass a gate on readiness and amount; then the analytics events go out, followed by the
 * attribution records.
 */
#include "game/ads/FirebaseEvent.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/core/Log.h"
#include "game/ads/RemoteConfigController.h"
#include "services/Services.h"

namespace pp {

namespace {

// Built on first use, so it exists whenever a caller needs it. LevelStatus appends without a lock.
std::vector<FirebaseEvent::LevelReport>& Reports() {
    static std::vector<FirebaseEvent::LevelReport> r;
    return r;
}

// Revenue is reported only once analytics is up, and only as a real amount.
bool ConfigAnalyticsUp() {
    const RemoteConfigController* rcc = RemoteConfigController::instance;
    return rcc && rcc->isFirebaseInitialized;
}

// An analyticsReady function replaces the controller check rather than adding to it. Readiness is
// tested first, so a bad amount is logged only once reporting is possible.
bool Reportable(const std::string& platform, double rev) {
    if (FirebaseEvent::analyticsReady) {
        if (!FirebaseEvent::analyticsReady()) return false;
    } else {
        if (!ConfigAnalyticsUp()) return false;
    }
    // NaN compares false with 0, so the sign test alone would let it through. Zero is accepted.
    if (!std::isfinite(rev) || rev < 0) {
        eng::Debug::LogError("Ad revenue from '" + platform + "' is not a usable amount (" + std::to_string(rev) +
                             "); not reported");
        return false;
    }
    return true;
}

std::vector<svc::Parameter> ImpressionParams(const std::string& platform, std::string unit, std::string format,
                                             double rev, std::string network) {
    return {{svc::kParamAdPlatform, platform},
            {svc::kParamAdUnitName, std::move(unit)},
            {svc::kParamAdFormat, std::move(format)},
            {svc::kParamValue, rev},
            {svc::kParamCurrency, FirebaseEvent::kCurrency},
            {svc::kParamAdSource, std::move(network)}};
}

// Sends the same amount twice: as ad revenue under its source, and as an event under the fixed
// token.
void TrackRevenue(const std::string& platform, double rev) {
    svc::AdjustAdRevenue revenue;
    revenue.source = platform;
    revenue.SetRevenue(rev, FirebaseEvent::kCurrency);
    svc::Services::adjust().TrackAdRevenue(revenue);
    svc::AdjustEvent event;
    event.token = FirebaseEvent::kRevenueEventToken;
    event.SetRevenue(rev, FirebaseEvent::kCurrency);
    svc::Services::adjust().TrackEvent(event);
}

}  // namespace

void FirebaseEvent::LevelStatus(std::string platform, int lv, std::string type) {
    eng::Debug::Log("Analytics: Level_Status platform=" + platform + " Level=" + std::to_string(lv) + " Status=" + type);
    svc::Services::analytics().LogEvent(
        "Level_Status", {{svc::kParamAdPlatform, platform}, {"Level", int64_t{lv}}, {"Status", type}});
    // The strings are moved only here, after the log line and the event have read them.
    Reports().push_back({std::move(platform), lv, std::move(type)});
}

void FirebaseEvent::LogEventAdsImpresstion(std::string platform, std::string unit, std::string format, double rev,
                                           std::string network) {
    if (!Reportable(platform, rev)) return;
    // platform is not moved, because TrackRevenue still needs it below.
    const auto params = ImpressionParams(platform, std::move(unit), std::move(format), rev, std::move(network));
    svc::Services::analytics().LogEvent(svc::kEventAdImpression, params);
    svc::Services::analytics().LogEvent(nameSuperAdsimpression, params);
    TrackRevenue(platform, rev);
}

void FirebaseEvent::LogEventMrecImpression(std::string platform, std::string unit, double rev, std::string network) {
    if (!Reportable(platform, rev)) return;
    svc::Services::analytics().LogEvent(svc::kEventAdImpression,
                                        ImpressionParams(platform, std::move(unit), "MREC", rev, std::move(network)));
    TrackRevenue(platform, rev);
}

// Refers to the live list: later reports show up in it, and ClearRecords empties it for whoever
// holds the reference.
const std::vector<FirebaseEvent::LevelReport>& FirebaseEvent::levelReports() { return Reports(); }
void FirebaseEvent::ClearRecords() { Reports().clear(); }

}  // namespace pp
