// The settings screen opened from the level menu: sound, music, vibration.
#pragma once

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"

namespace pp {

// Declares the settings component, in which one on/off sprite pair serves all three toggle buttons
// and menuCanvas is what closing returns to. OnEnable brings the buttons up to date, and the
// toggle handlers flip from there.
class UISetting : public eng::MonoBehaviour {
    ENG_CLASS(UISetting, eng::MonoBehaviour)
public:
    eng::Ref<eng::GameObject> menuCanvas;
    std::shared_ptr<eng::Sprite> onSprite, offSprite;
    eng::Ref<eng::Button> soundButton;
    eng::Ref<eng::Button> musicButton;
    eng::Ref<eng::Button> vibButton;

    void ExitUISetting();
    void ToggleSound();
    void ToggleMusic();
    void ToggleVibration();
    void SwapSprite(eng::Button* button);

    void OnEnable() override;
};

}  // namespace pp
