// Analytics and attribution reports of the game: level progress, paid ad
// impressions (analytics events plus the attribution revenue records).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pp {

class FirebaseEvent {
public:
    static inline const std::string nameSuperAdsimpression = "super_impression_ads";
    static inline const std::string kRevenueEventToken = "qv2hnt";
    static inline const std::string kCurrency = "USD";

    // One "Level_Status" report: platform, level number as reported, "Start"/"Win"/"Replay"/"Skip".
    // Never gated.
    static void LevelStatus(std::string platform, int lv, std::string type);

    // One paid ad impression: "ad_impression" and "super_impression_ads" with the same parameters, then the
    // attribution revenue and the revenue event (sent even when attribution was not started). Nothing before
    // the analytics side is initialised (RemoteConfigController::isFirebaseInitialized); a non-finite or
    // negative revenue is logged as an error and not reported.
    static void LogEventAdsImpresstion(std::string platform, std::string unit, std::string format, double rev,
                                       std::string network);
    // The MREC work's impression: "ad_impression" only (format "MREC"), then the same two attribution calls.
    static void LogEventMrecImpression(std::string platform, std::string unit, double rev, std::string network);

    // Whether revenue may be reported now. Empty (the default): the second
    // remote-configuration component exists and has initialised analytics.
    // Tests put their own answer here.
    static inline std::function<bool()> analyticsReady;

    // The level reports of this run, in order (read by the state dump and the tests).
    struct LevelReport {
        std::string platform;
        int level = 0;
        std::string status;
    };
    static const std::vector<LevelReport>& levelReports();
    static void ClearRecords();
};

}  // namespace pp
