/*
 * Runs the game manager's win routine on the component passed in, or just logs that component's
 * path when there is no manager.
 */
#include "game/mechanics/LevelWin.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/flow/GameManager.h"

namespace pp {

void StartLevelWin(eng::MonoBehaviour& owner) {
    if (GameManager* gm = GameManager::Singleton) {
        owner.StartCoroutine(gm->ActiveWinState());
        return;
    }
    eng::Debug::Log("Level won on '" + owner.gameObject().path() + "' (no game manager: no win screen)");
}

}  // namespace pp
