// The pause screen: resume, home, and the sound, music and vibration toggles.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace pp {

// Holds what the pause screen's button handlers work on: two scene objects, three buttons and a
// separate on/off sprite pair for each toggle. OnEnable is overridden, so the screen has a hook
// that runs each time it is enabled, before the player presses anything.
class UIPauseGame : public eng::MonoBehaviour {
    ENG_CLASS(UIPauseGame, eng::MonoBehaviour)
public:
    eng::Ref<eng::GameObject> menuObject;
    eng::Ref<eng::GameObject> UIGamePlay;
    eng::Ref<eng::Button> soundButton;
    eng::Ref<eng::Button> musicButton;
    eng::Ref<eng::Button> vibButton;
    std::shared_ptr<eng::Sprite> onSoundSprite, offSoundSprite;
    std::shared_ptr<eng::Sprite> onMusicSprite, offMusicSprite;
    std::shared_ptr<eng::Sprite> onVIBSprite, offVIBSprite;

    void LoadHome();
    void ExitPauseUI();
    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();

    void OnEnable() override;
};

}  // namespace pp
