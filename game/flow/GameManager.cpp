#include "game/flow/GameManager.h"

#include "game/flow/MenuEventManager.h"

namespace pp {

GameManager* GameManager::Singleton = nullptr;

ENG_REFLECT(GameManager) {
    r.field("music", &GameManager::music);
    r.field("audioClipWin", &GameManager::audioClipWin);
    r.field("UIWinState", &GameManager::uiWinState);
    r.field("UIPauseGame", &GameManager::uiPauseGame);
    r.field("isCompleted", &GameManager::isCompleted);
    r.field("typeEvent", &GameManager::typeEvent);
    r.field("menuEventManager", &GameManager::menuEventManager);
    r.field("platform", &GameManager::platform);
    r.readonly("_currentLevel", &GameManager::currentLevel);
    r.readonly("_levelActived", &GameManager::levelActived);
    r.readonly("_initialVolumeSFX", &GameManager::initialVolumeSFX);
    r.method("UnlockCurrentLevel", &GameManager::UnlockCurrentLevel);
    r.method("PauseGame", &GameManager::PauseGame);
    r.method("SkipByRewardAds", &GameManager::SkipByRewardAds);
    r.method("DeactiveWinState", &GameManager::DeactiveWinState);
}

const char* GameManager::TypeStatusName(TypeStatus) { return ""; }
eng::Routine GameManager::ActiveWinState() { co_return; }
void GameManager::UnlockCurrentLevel() {}
void GameManager::PauseGame() {}
void GameManager::SkipByRewardAds() {}
void GameManager::DeactiveWinState() {}
void GameManager::DestroyCurrentLevel() {}
void GameManager::CancelPendingWin() {}
void GameManager::Awake() {}
void GameManager::Start() {}
void GameManager::OnDestroy() {}

}  // namespace pp
