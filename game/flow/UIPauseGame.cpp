/*
 * Runs the pause panel: two ways out of it and three toggles. OnEnable sets the toggle pictures
 * from the audio and vibration state, and the toggles then flip picture and state side by side
 * from that starting point. Both exits set the time scale to 1 and hide the panel; going home also
 * switches to the level menu and destroys the level. Managers are reached through their singletons
 * and skipped when absent.
 */
#include "game/flow/UIPauseGame.h"

#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/SceneController.h"
#include "game/flow/ScreenCalls.h"
#include "game/flow/VibrateController.h"

namespace pp {

ENG_REFLECT(UIPauseGame) {
    // Not marked required: LoadHome leaves this object alone, so it may be unset.
    r.field("menuObject", &UIPauseGame::menuObject);
    r.field("UIGamePlay", &UIPauseGame::UIGamePlay).required();  // the home button hides the in-level overlay through it
    r.field("soundButton", &UIPauseGame::soundButton).required();
    r.field("musicButton", &UIPauseGame::musicButton).required();
    r.field("vibButton", &UIPauseGame::vibButton).required();
    r.field("onSoundSprite", &UIPauseGame::onSoundSprite).required();
    r.field("offSoundSprite", &UIPauseGame::offSoundSprite).required();
    r.field("onMusicSprite", &UIPauseGame::onMusicSprite).required();
    r.field("offMusicSprite", &UIPauseGame::offMusicSprite).required();
    r.field("onVIBSprite", &UIPauseGame::onVIBSprite).required();
    r.field("offVIBSprite", &UIPauseGame::offVIBSprite).required();
    r.method("LoadHome", &UIPauseGame::LoadHome);
    r.method("ExitPauseUI", &UIPauseGame::ExitPauseUI);
    r.method("ToggleSound", &UIPauseGame::ToggleSound);
    r.method("ToggleMusic", &UIPauseGame::ToggleMusic);
    r.method("ToggleVibration", &UIPauseGame::ToggleVibration);
    r.validator([](const UIPauseGame& p, const auto& report) {
        // The table refers to the component's own fields instead of copying them. An unset button
        // is passed over below, as its field is already required.
        const struct { const char* name; const eng::Ref<eng::Button>& button; } buttons[] = {
            {"soundButton", p.soundButton}, {"musicButton", p.musicButton}, {"vibButton", p.vibButton}};
        for (const auto& b : buttons)
            if (b.button && !screens::ButtonImage(b.button.get())) report(b.name, "has no Image to show its state on");
    });
}

// Shown: each toggle reads the state it stands for (so a change made on the
// settings screen shows here too).
void UIPauseGame::OnEnable() {
    screens::ShowSprite(soundButton.get(), screens::SfxMuted() ? offSoundSprite : onSoundSprite);
    screens::ShowSprite(musicButton.get(), screens::MusicMuted() ? offMusicSprite : onMusicSprite);
    // Tests the on state, while the two lines above test for muted, hence the reversed sprite
    // order.
    screens::ShowSprite(vibButton.get(), screens::VibrationOn() ? onVIBSprite : offVIBSprite);
}

// Back to the level menu. The menu object is left as it is: the menu screen
// shown by LoadMenuLevelsScene holds it.
void UIPauseGame::LoadHome() {
    GameManager* gm = GameManager::Singleton;
    // Done first, so that a win still waiting cannot bring its screen up over the menu.
    if (gm) gm->CancelPendingWin();
    if (auto* sc = SceneController::Singleton) sc->LoadMenuLevelsScene();  // requests play_btn
    if (gm) gm->isCompleted = false;
    // Hides the panel this component sits on; the rest of the method still runs.
    gameObject().SetActive(false);
    if (UIGamePlay) UIGamePlay->SetActive(false);
    // Set outright to 1, not to a remembered value, so the menu does not inherit a paused speed.
    eng::Time::setTimeScale(1);
    if (gm) gm->DestroyCurrentLevel();
    // With a scene controller present this is the second request of the same tap, after play_btn.
    screens::RequestInterstitial(AdsManager::PositionAds::uipause_home);
}

// Resume. The effects source that pausing paused stays paused; later one-shots still sound.
void UIPauseGame::ExitPauseUI() {
    eng::Time::setTimeScale(1);
    gameObject().SetActive(false);
    screens::RequestInterstitial(AdsManager::PositionAds::uipause_exit);
}

void UIPauseGame::ToggleSound() {
    // The flip goes by the sprite now on the image, not by the mute state, so it relies on
    // OnEnable having put the right one there.
    screens::FlipSprite(soundButton.get(), onSoundSprite, offSoundSprite);
    if (auto* am = AudioManager::Singleton) am->ToggleSFX();
    screens::RequestInterstitial(AdsManager::PositionAds::uipause_sound);
}

void UIPauseGame::ToggleMusic() {
    screens::FlipSprite(musicButton.get(), onMusicSprite, offMusicSprite);
    if (auto* am = AudioManager::Singleton) am->ToggleMusic();
    screens::RequestInterstitial(AdsManager::PositionAds::uipause_music);
}

void UIPauseGame::ToggleVibration() {
    // Setting and picture may change in either order, because FlipSprite looks only at the image.
    if (auto* vc = VibrateController::Singleton) vc->ToggleVibration();
    screens::FlipSprite(vibButton.get(), onVIBSprite, offVIBSprite);
    screens::RequestInterstitial(AdsManager::PositionAds::uipause_vibration);
}

}  // namespace pp
