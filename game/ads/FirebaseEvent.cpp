#include "game/ads/FirebaseEvent.h"

namespace pp {

namespace {
std::vector<FirebaseEvent::LevelReport>& Reports() {
    static std::vector<FirebaseEvent::LevelReport> r;
    return r;
}
}  // namespace

void FirebaseEvent::LevelStatus(std::string, int, std::string) {}
const std::vector<FirebaseEvent::LevelReport>& FirebaseEvent::levelReports() { return Reports(); }
void FirebaseEvent::ClearRecords() { Reports().clear(); }

}  // namespace pp
