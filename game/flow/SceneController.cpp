#include "game/flow/SceneController.h"

namespace pp {

SceneController* SceneController::Singleton = nullptr;

ENG_REFLECT(SceneController) {
    r.field("scenes", &SceneController::scenes);
    r.field("effect", &SceneController::effect);
    r.readonly("currentScreen", &SceneController::currentScreen);
    r.method("LoadScene", &SceneController::LoadScene);
    r.method("LoadSceneAt", &SceneController::LoadSceneAt);
    r.method("UnLoadScene", &SceneController::UnLoadScene);
    r.method("LoadLobbyScene", &SceneController::LoadLobbyScene);
    r.method("LoadHome", &SceneController::LoadHome);
    r.method("LoadMenuLevelsScene", &SceneController::LoadMenuLevelsScene);
    r.method("LoadEventScene", &SceneController::LoadEventScene);
}

void SceneController::LoadScene(std::string) {}
void SceneController::LoadSceneAt(int) {}
void SceneController::UnLoadScene(std::string) {}
void SceneController::LoadLobbyScene() {}
void SceneController::LoadHome() {}
void SceneController::LoadMenuLevelsScene() {}
void SceneController::LoadEventScene(std::string) {}
std::string SceneController::currentScreen() const { return {}; }
void SceneController::Awake() {}
void SceneController::OnDestroy() {}

}  // namespace pp
