/*
 * Lets the screens' toggles and buttons reach the ad, audio and vibration managers without null
 * checks of their own. Readers fall back to a default when a manager is missing, and actions then
 * do nothing or just log.
 */
#include "game/flow/ScreenCalls.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/flow/AudioManager.h"
#include "game/flow/VibrateController.h"

namespace pp::screens {

void RequestInterstitial(AdsManager::PositionAds position) {
    if (auto* ads = AdsManager::instance) {
        ads->ShowInterstial(position);
        return;
    }
    // NameOf may give null for a value it has no name for, and building a string from null is not
    // allowed, hence the "?".
    const char* name = eng::EnumTraits<AdsManager::PositionAds>::info().NameOf(static_cast<int64_t>(position));
    eng::Debug::Log(std::string("Ads: no ad manager; placement '") + (name ? name : "?") + "' not requested");
}

eng::Image* ButtonImage(eng::Button* button) {
    if (!button) return nullptr;
    // The cast gives null both for no target graphic and for one of another kind, so both cases
    // reach the fallback.
    if (auto* img = dynamic_cast<eng::Image*>(button->graphic())) return img;
    return button->GetComponent<eng::Image>();
}

void ShowSprite(eng::Button* button, const std::shared_ptr<eng::Sprite>& sprite) {
    if (eng::Image* img = ButtonImage(button)) img->setSprite(sprite);
}

void FlipSprite(eng::Button* button, const std::shared_ptr<eng::Sprite>& on, const std::shared_ptr<eng::Sprite>& off) {
    eng::Image* img = ButtonImage(button);
    if (!img) return;
    // Compares the sprite pointers, not the pictures. An image showing neither of the two turns to
    // `on`.
    img->setSprite(img->sprite() == on ? off : on);
}

bool SfxMuted() {
    auto* am = AudioManager::Singleton;
    return am && am->SFXSource && am->SFXSource->mute();
}

bool MusicMuted() {
    auto* am = AudioManager::Singleton;
    return am && am->musicSource && am->musicSource->mute();
}

bool VibrationOn() {
    auto* vc = VibrateController::Singleton;
    return !vc || vc->isCanVibrate;
}

void StopSfx() {
    auto* am = AudioManager::Singleton;
    if (am && am->SFXSource) am->SFXSource->Stop();
}

}  // namespace pp::screens
