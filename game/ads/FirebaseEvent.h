// Analytics reports of the game.
#pragma once

#include <string>
#include <vector>

namespace pp {

class FirebaseEvent {
public:
    // One "Level_Status" report: platform, level number as reported, "Start"/"Win"/"Replay"/"Skip".
    static void LevelStatus(std::string platform, int lv, std::string type);
    // One paid ad impression: "ad_impression" and "super_impression_ads" with the same parameters, then the
    // attribution revenue and the revenue event. Nothing before the analytics side is initialised; a
    // non-finite or negative revenue is logged as an error and not reported.
    static void LogEventAdsImpresstion(std::string platform, std::string unit, std::string format, double rev,
                                       std::string network);

    struct LevelReport {
        std::string platform;
        int level = 0;
        std::string status;
    };
    static const std::vector<LevelReport>& levelReports();
    static void ClearRecords();
};

}  // namespace pp
