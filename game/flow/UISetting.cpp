#include "game/flow/UISetting.h"

namespace pp {

ENG_REFLECT(UISetting) {
    r.field("menuCanvas", &UISetting::menuCanvas);
    r.field("onSprite", &UISetting::onSprite);
    r.field("offSprite", &UISetting::offSprite);
    r.field("soundButton", &UISetting::soundButton);
    r.field("musicButton", &UISetting::musicButton);
    r.field("vibrationButton", &UISetting::vibrationButton);
    r.method("ExitUISetting", &UISetting::ExitUISetting);
    r.method("ToggleSound", &UISetting::ToggleSound);
    r.method("ToggleMusic", &UISetting::ToggleMusic);
    r.method("ToggleVibration", &UISetting::ToggleVibration);
    r.method("SwapSprite", &UISetting::SwapSprite);
}

void UISetting::ExitUISetting() {}
void UISetting::ToggleSound() {}
void UISetting::ToggleMusic() {}
void UISetting::ToggleVibration() {}
void UISetting::SwapSprite(eng::Button*) {}
void UISetting::OnEnable() {}

}  // namespace pp
