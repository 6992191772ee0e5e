#include "game/flow/UIPauseGame.h"

namespace pp {

ENG_REFLECT(UIPauseGame) {
    r.field("menuObject", &UIPauseGame::menuObject);
    r.field("UIGamePlay", &UIPauseGame::UIGamePlay);
    r.field("soundButton", &UIPauseGame::soundButton);
    r.field("musicButton", &UIPauseGame::musicButton);
    r.field("vibButton", &UIPauseGame::vibButton);
    r.field("onSoundSprite", &UIPauseGame::onSoundSprite);
    r.field("offSoundSprite", &UIPauseGame::offSoundSprite);
    r.field("onMusicSprite", &UIPauseGame::onMusicSprite);
    r.field("offMusicSprite", &UIPauseGame::offMusicSprite);
    r.field("onVIBSprite", &UIPauseGame::onVIBSprite);
    r.field("offVIBSprite", &UIPauseGame::offVIBSprite);
    r.method("LoadHome", &UIPauseGame::LoadHome);
    r.method("ExitPauseUI", &UIPauseGame::ExitPauseUI);
    r.method("ToggleSound", &UIPauseGame::ToggleSound);
    r.method("ToggleMusic", &UIPauseGame::ToggleMusic);
    r.method("ToggleVibration", &UIPauseGame::ToggleVibration);
}

void UIPauseGame::LoadHome() {}
void UIPauseGame::ExitPauseUI() {}
void UIPauseGame::ToggleSound() {}
void UIPauseGame::ToggleMusic() {}
void UIPauseGame::ToggleVibration() {}
void UIPauseGame::OnEnable() {}

}  // namespace pp
