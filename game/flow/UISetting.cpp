/*
 * Runs the settings screen: three toggles that share one on/off sprite pair, and an exit that
 * brings the menu canvas back. OnEnable sets the pictures from the real audio and vibration state
 * each time the screen is shown. After that a toggle flips its picture through SwapSprite and its
 * state through the manager, without reading the state again.
 */
#include "game/flow/UISetting.h"

#include "engine/ui/Image.h"
#include "game/flow/AudioManager.h"
#include "game/flow/ScreenCalls.h"
#include "game/flow/VibrateController.h"

namespace pp {

ENG_REFLECT(UISetting) {
    r.field("menuCanvas", &UISetting::menuCanvas).required();  // closing the screen shows the menu canvas through it
    r.field("onSprite", &UISetting::onSprite).required();
    r.field("offSprite", &UISetting::offSprite).required();
    r.field("soundButton", &UISetting::soundButton).required();
    r.field("musicButton", &UISetting::musicButton).required();
    r.field("vibButton", &UISetting::vibButton).required();
    r.method("ExitUISetting", &UISetting::ExitUISetting);
    r.method("ToggleSound", &UISetting::ToggleSound);
    r.method("ToggleMusic", &UISetting::ToggleMusic);
    r.method("ToggleVibration", &UISetting::ToggleVibration);
    r.method("SwapSprite", &UISetting::SwapSprite);
    r.validator([](const UISetting& s, const auto& report) {
        // A toggle without an Image would work but show no state, which is why this is checked on
        // the scene data. Unset buttons are left to the required marks above.
        const struct { const char* name; const eng::Ref<eng::Button>& button; } buttons[] = {
            {"soundButton", s.soundButton}, {"musicButton", s.musicButton}, {"vibButton", s.vibButton}};
        for (const auto& b : buttons)
            if (b.button && !screens::ButtonImage(b.button.get())) report(b.name, "has no Image to show its state on");
    });
}

// Shown: the toggles read the audio sources and the vibration setting.
void UISetting::OnEnable() {
    // Muted means off, so the off sprite comes first here; VibrationOn has the opposite sense and
    // takes the on sprite first.
    screens::ShowSprite(soundButton.get(), screens::SfxMuted() ? offSprite : onSprite);
    screens::ShowSprite(musicButton.get(), screens::MusicMuted() ? offSprite : onSprite);
    screens::ShowSprite(vibButton.get(), screens::VibrationOn() ? onSprite : offSprite);
}

void UISetting::ExitUISetting() {
    gameObject().SetActive(false);
    // The screen does not return to whatever was open before it: it shows this one canvas.
    if (menuCanvas) menuCanvas->SetActive(true);
    screens::RequestInterstitial(AdsManager::PositionAds::uisetting_exit);
}

void UISetting::ToggleSound() {
    SwapSprite(soundButton.get());
    if (auto* am = AudioManager::Singleton) am->ToggleSFX();
    screens::RequestInterstitial(AdsManager::PositionAds::uisetting_sound);
}

void UISetting::ToggleMusic() {
    SwapSprite(musicButton.get());
    if (auto* am = AudioManager::Singleton) am->ToggleMusic();
    screens::RequestInterstitial(AdsManager::PositionAds::uisetting_music);
}

void UISetting::ToggleVibration() {
    SwapSprite(vibButton.get());
    if (auto* vc = VibrateController::Singleton) vc->ToggleVibration();
    screens::RequestInterstitial(AdsManager::PositionAds::uisetting_vibration);
}

// Decides by the sprite on the image: one showing onSprite gets offSprite, anything else gets
// onSprite. A wrong starting picture would therefore stay inverted until OnEnable runs again.
void UISetting::SwapSprite(eng::Button* button) { screens::FlipSprite(button, onSprite, offSprite); }

}  // namespace pp
