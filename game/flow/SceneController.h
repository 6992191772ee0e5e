// Switches between the start scene's screens (loading, lobby, level menu,
// event menu); one is shown at a time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/flow/DataScene.h"

namespace pp {

class SceneController : public eng::MonoBehaviour {
    ENG_CLASS(SceneController, eng::MonoBehaviour)
public:
    enum class NameScene { Loading = 0, LobbyScene = 1, MenuScene = 2, EventScene = 3 };

    static SceneController* Singleton;

    std::vector<DataScene> scenes;     // indexed by NameScene
    eng::Ref<eng::GameObject> effect;  // the menu's sparkles

    void LoadScene(std::string name);
    void LoadScene(int index) { LoadSceneAt(index); }
    void LoadSceneAt(int index);  // the index form (scene data and bindings call it by this name)
    // The screen at a position of NameScene; nullopt outside 0..3.
    static std::optional<NameScene> GetEnumValueByIndex(int index);
    void UnLoadScene(std::string name);
    void LoadLobbyScene();
    void LoadHome();
    void LoadMenuLevelsScene();
    void LoadEventScene(std::string eventName);

    // Name of the screen shown now; "" when none is (a level is played).
    std::string currentScreen() const;

    void Awake() override;
    void OnDestroy() override;

private:
    DataScene lastScene_;
};

}  // namespace pp

ENG_ENUM(pp::SceneController::NameScene, Loading, LobbyScene, MenuScene, EventScene)
