#include "game/ads/FirebaseEvent.h"

#include <utility>

#include "engine/core/Log.h"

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

const std::vector<FirebaseEvent::LevelReport>& FirebaseEvent::levelReports() { return Reports(); }
void FirebaseEvent::ClearRecords() { Reports().clear(); }

}  // namespace pp
