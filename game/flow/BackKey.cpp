/*
 * Turns a press of the back key into one action. Update() polls the input and calls Press(), which
 * gets the action from Decide(), runs the matching handler and logs the result. Decide() only
 * reads the manager singletons, and Press() relies on its checks when it uses those objects
 * without testing them again.
 */
#include "game/flow/BackKey.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/MenuManager.h"
#include "game/flow/SceneController.h"
#include "game/flow/UIPauseGame.h"
#include "game/flow/UISetting.h"
#include "game/flow/UIWinState.h"

namespace pp {

ENG_REFLECT(BackKey) {}

namespace {

bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }

// Gives null for an unset object as well as for one lacking the component, so Decide() passes over
// a shown card that has no handler to call.
template <class T>
T* On(const eng::Ref<eng::GameObject>& go) {
    return go ? go->GetComponent<T>() : nullptr;
}

// The click the on-screen button plays with its handler.
void Click() {
    if (AudioManager* audio = AudioManager::Singleton) audio->ClickButton();
}

}  // namespace

const char* BackKey::ActionName(Action a) { return eng::EnumTraits<Action>::info().NameOf(static_cast<int>(a)); }

BackKey::Action BackKey::Decide() {
    const GameManager* gm = GameManager::Singleton;
    const MenuManager* menu = MenuManager::Singleton;
    const SceneController* scenes = SceneController::Singleton;
    // The topmost card first.
    if (menu && Shown(menu->uiSetting) && On<UISetting>(menu->uiSetting)) return Action::CloseSettings;
    if (gm && Shown(gm->uiPauseGame) && On<UIPauseGame>(gm->uiPauseGame)) return Action::Resume;
    if (gm && Shown(gm->uiWinState) && On<UIWinState>(gm->uiWinState)) return Action::WinHome;
    // Without a scene controller the name is empty: a level can still be paused, but neither lobby
    // action can result, so Press() may use the controller unchecked.
    const std::string screen = scenes ? scenes->currentScreen() : std::string();
    if (gm && screen.empty() && Shown(gm->currentLevelObject))
        return gm->isCompleted ? Action::None : Action::Pause;  // won: the win card is on its way
    if (screen == "MenuScene") return Action::MenuToLobby;
    if (screen == "EventScene") return Action::EventToLobby;
    return Action::None;
}

BackKey::Action BackKey::Press() {
    const Action a = Decide();
    GameManager* gm = GameManager::Singleton;
    switch (a) {
        case Action::None: break;
        case Action::CloseSettings:
            // CloseSettings is chosen only after the menu, the object and its component were
            // found, which is what makes this chain of dereferences valid; a new action needs the
            // same checks in Decide().
            On<UISetting>(MenuManager::Singleton->uiSetting)->ExitUISetting();
            Click();
            break;
        case Action::Resume:
            On<UIPauseGame>(gm->uiPauseGame)->ExitPauseUI();
            Click();
            break;
        case Action::WinHome:
            On<UIWinState>(gm->uiWinState)->LoadHome();
            Click();
            break;
        case Action::Pause:
            gm->PauseGame();  // plays its own click, as the pause button has no other call
            break;
        case Action::MenuToLobby:
        case Action::EventToLobby:
            SceneController::Singleton->LoadLobbyScene();
            Click();
            break;
    }
    eng::Debug::Log(std::string("Back key: ") + ActionName(a));
    return a;
}

void BackKey::Update() {
    if (eng::Input::backPressed()) Press();
}

}  // namespace pp
