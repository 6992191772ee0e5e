// Analytics reports of the game.
#pragma once

#include <string>
#include <vector>

namespace pp {

class FirebaseEvent {
public:
    // One "Level_Status" report: platform, level number as reported, "Start"/"Win"/"Replay"/"Skip".
    static void LevelStatus(std::string platform, int lv, std::string type);

    struct LevelReport {
        std::string platform;
        int level = 0;
        std::string status;
    };
    static const std::vector<LevelReport>& levelReports();
    static void ClearRecords();
};

}  // namespace pp
