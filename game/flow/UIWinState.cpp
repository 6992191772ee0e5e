/*
 * Handles the three ways out of a won level: home, next and replay. Each first cancels a pending
 * win through LeaveLevel, then hides the screen, clears the win state and destroys the level. Next
 * and replay share CloseAndReadLevel, which leaves the level number in currentLevel_, and then
 * open a level through the main menu or the event menu, depending on typeEvent. Effects are
 * stopped near the end, followed by the ad request.
 */
#include "game/flow/UIWinState.h"

#include <string>

#include "engine/core/Log.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelProgress.h"
#include "game/flow/MenuEventManager.h"
#include "game/flow/MenuManager.h"
#include "game/flow/SceneController.h"
#include "game/flow/ScreenCalls.h"

namespace pp {

ENG_REFLECT(UIWinState) {
    r.field("menuObject", &UIWinState::menuObject).required();  // the home button shows the level menu through it
    r.readonly("_currentLevel", &UIWinState::currentLevel);
    r.method("LoadHome", &UIWinState::LoadHome);
    r.method("NextLevel", &UIWinState::NextLevel);
    r.method("ReloadCurrentLevel", &UIWinState::ReloadCurrentLevel);
}

namespace {

// A win sequence still pending from a skip would show this screen again over
// whatever comes next: every way out of the level stops it first.
GameManager* LeaveLevel() {
    // May return null; the callers then still switch screens and skip the steps that need the game
    // manager.
    auto* gm = GameManager::Singleton;
    if (gm) gm->CancelPendingWin();
    return gm;
}

}  // namespace

void UIWinState::LoadHome() {
    GameManager* gm = LeaveLevel();
    if (auto* sc = SceneController::Singleton) sc->LoadMenuLevelsScene();  // requests play_btn
    if (menuObject) menuObject->SetActive(true);
    gameObject().SetActive(false);
    if (gm) {
        // Cleared together with the win state, so the next level does not start out as completed.
        gm->isCompleted = false;
        gm->DeactiveWinState();
        gm->DestroyCurrentLevel();
    }
    screens::StopSfx();
    screens::RequestInterstitial(AdsManager::PositionAds::uiwin_home);
}

// Accepts a null gm, which counts as the main levels (empty prefix). The callers use currentLevel_
// right afterwards, so this must run before they choose a level.
void UIWinState::CloseAndReadLevel(GameManager* gm) {
    gameObject().SetActive(false);
    const std::string prefix = gm ? gm->typeEvent : std::string();
    if (gm) {
        gm->isCompleted = false;
        gm->DeactiveWinState();
    }
    // Looked up per prefix, so an event's level number is kept apart from the main one.
    currentLevel_ = LevelProgress::EnsureCurrentLevel(prefix);
    if (gm) gm->DestroyCurrentLevel();
}

void UIWinState::NextLevel() {
    GameManager* gm = LeaveLevel();
    CloseAndReadLevel(gm);
    // With 4 as the level just read, level 5 is opened.
    const int next = currentLevel_ + 1;
    // An empty typeEvent means a main level, opened by MenuManager; otherwise the event's own menu
    // opens it. If the menu needed is missing, the error is logged and no level opens.
    if (!gm || gm->typeEvent.empty()) {
        if (auto* mm = MenuManager::Singleton) mm->OpenLevel(next);  // requests uimenu_thumail
        else eng::Debug::LogError("UIWinState: no level menu to open level " + std::to_string(next));
    } else if (auto* ev = gm->menuEventManager.get()) {
        ev->OpenEventLevel(next);
    } else {
        eng::Debug::LogError("UIWinState: no event menu for '" + gm->typeEvent + "' to open level " +
                             std::to_string(next));
    }
    // Stops what the level left sounding (the new level has not started its first frame yet).
    screens::StopSfx();
    screens::RequestInterstitial(AdsManager::PositionAds::uiwin_next);
}

// Same path as NextLevel, but the number read is used unchanged and goes to the reload calls.
void UIWinState::ReloadCurrentLevel() {
    GameManager* gm = LeaveLevel();
    CloseAndReadLevel(gm);
    if (!gm || gm->typeEvent.empty()) {
        if (auto* mm = MenuManager::Singleton) mm->ReloadLevel(currentLevel_);
        else eng::Debug::LogError("UIWinState: no level menu to replay level " + std::to_string(currentLevel_));
    } else if (auto* ev = gm->menuEventManager.get()) {
        ev->ReloadEventLevel(currentLevel_);
    } else {
        eng::Debug::LogError("UIWinState: no event menu for '" + gm->typeEvent + "' to replay level " +
                             std::to_string(currentLevel_));
    }
    // Comes after the reload call, as in NextLevel, to silence what the old level left sounding.
    screens::StopSfx();
    screens::RequestInterstitial(AdsManager::PositionAds::uiwin_replay);
}

}  // namespace pp
