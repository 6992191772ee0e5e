// The back key (Esc on desktop, the phone's back key): one step back, as a
// phone's back key goes, through the same handlers as the on-screen buttons
// (so their sounds play and their ad placements are asked for):
//
//   settings shown      -> settings closed (UISetting::ExitUISetting)
//   pause card shown    -> resume (UIPauseGame::ExitPauseUI)
//   win card shown      -> its Home: the level menu (UIWinState::LoadHome)
//   a level played      -> paused (GameManager::PauseGame)
//   the level menu      -> the lobby (SceneController::LoadLobbyScene, as its Back)
//   the event menu      -> the lobby (the same, as its Back)
//   the lobby, loading  -> nothing: back never quits the game
//
// While a won level waits for its win card (the 0.75 s after the win) back
// does nothing. While a full-screen test ad or the consent dialog is up the
// overlay takes the press (it closes the ad once its X works), so it never
// reaches the game.
#pragma once

#include "engine/core/Component.h"

namespace pp {

class BackKey : public eng::MonoBehaviour {
    ENG_CLASS(BackKey, eng::MonoBehaviour)
public:
    enum class Action { None, CloseSettings, Resume, WinHome, Pause, MenuToLobby, EventToLobby };
    static const char* ActionName(Action a);

    // What a press would do now, read from the managers' singletons (a
    // missing manager counts as its screen not shown).
    static Action Decide();
    // Does it; returns what was done.
    static Action Press();

    void Update() override;  // on the frame the back key was pressed
};

}  // namespace pp

ENG_ENUM(pp::BackKey::Action, None, CloseSettings, Resume, WinHome, Pause, MenuToLobby, EventToLobby)
