// The game's sections of the runner's --dump document:
//   game      what the player sees and plays now (screen, level, the
//             in-level screens, the sound and vibration settings);
//   services  what the game asked of the outside-service stand-ins: every
//             interstitial and rewarded request in order, and every level
//             status report.
// Both are built from the managers' singletons and tolerate their absence
// (a scene without them, a thumbnail run): missing parts read as defaults.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/runtime/DumpSections.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelProgress.h"
#include "game/flow/MenuManager.h"
#include "game/flow/SceneController.h"
#include "game/flow/VibrateController.h"

namespace pp {

namespace {

using Json = nlohmann::json;

bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

// The number of the level being played: the menu's slot number for a main
// level; a random replay after the last level is stored as count + 1.
int LevelNumber(const GameManager& gm) {
    if (!Shown(gm.currentLevelObject)) return 0;
    const MenuManager* menu = MenuManager::Singleton;
    if (!menu) return 0;
    const int stored = LevelProgress::CurrentLevel("", 0);
    if (stored > menu->levelCount()) return stored;
    return menu->currentLevel();
}

Json GameSection() {
    Json j = {{"screen", ""},           {"typeEvent", ""},     {"level", 0},          {"levelObject", ""},
              {"isCompleted", false},   {"winShown", false},   {"pauseShown", false}, {"settingsShown", false},
              {"musicMuted", false},    {"sfxMuted", false},   {"vibration", false}};
    if (const SceneController* sc = SceneController::Singleton) j["screen"] = sc->currentScreen();
    if (const GameManager* gm = GameManager::Singleton) {
        j["typeEvent"] = gm->typeEvent;
        j["level"] = LevelNumber(*gm);
        j["levelObject"] = Shown(gm->currentLevelObject) ? gm->currentLevelObject->path() : std::string();
        j["isCompleted"] = gm->isCompleted;
        j["winShown"] = Shown(gm->uiWinState);
        j["pauseShown"] = Shown(gm->uiPauseGame);
    }
    if (const MenuManager* menu = MenuManager::Singleton) j["settingsShown"] = Shown(menu->uiSetting);
    if (const AudioManager* audio = AudioManager::Singleton) {
        if (audio->musicSource) j["musicMuted"] = audio->musicSource->mute();
        if (audio->SFXSource) j["sfxMuted"] = audio->SFXSource->mute();
    }
    if (const VibrateController* vc = VibrateController::Singleton) j["vibration"] = vc->isCanVibrate;
    return j;
}

Json ServicesSection() {
    Json requests = Json::array();
    if (const AdsManager* ads = AdsManager::instance)
        for (const AdsManager::Request& r : ads->requests())
            requests.push_back({{"kind", r.kind}, {"placement", r.placement}, {"time", eng::FloatJson(float(r.time))}});
    Json reports = Json::array();
    for (const FirebaseEvent::LevelReport& r : FirebaseEvent::levelReports())
        reports.push_back({{"platform", r.platform}, {"level", r.level}, {"status", r.status}});
    return {{"adRequests", requests}, {"levelStatus", reports}};
}

const bool kGameDumpRegistered = [] {
    eng::AddDumpSection("game", GameSection);
    eng::AddDumpSection("services", ServicesSection);
    return true;
}();

}  // namespace

}  // namespace pp
