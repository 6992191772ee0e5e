// Small calls the in-level screens (win, pause, settings) share: asking for
// an interstitial, reading and flipping a toggle's sprite, and the audio and
// vibration state the toggles show. Every manager is reached through its
// singleton and may be missing (fixtures, thumbnail rendering).
#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "game/ads/AdsManager.h"

namespace eng {
class Button;
class Image;
}  // namespace eng

namespace pp::screens {

// The placement request every screen button ends with (no ad manager: one info line).
void RequestInterstitial(AdsManager::PositionAds position);

// The Image a toggle button shows its state with: its target graphic when
// that is an Image, else an Image on the button's own object. Null if none.
eng::Image* ButtonImage(eng::Button* button);

// Puts `sprite` on the button's image (nothing without one).
void ShowSprite(eng::Button* button, const std::shared_ptr<eng::Sprite>& sprite);
// The image gets `off` if it shows `on`, else `on`.
void FlipSprite(eng::Button* button, const std::shared_ptr<eng::Sprite>& on, const std::shared_ptr<eng::Sprite>& off);

// Mute of the effects / music source; false without an audio manager or source.
bool SfxMuted();
bool MusicMuted();
// The stored vibration setting; true (the default) without a vibration controller.
bool VibrationOn();

// The effects source stops every voice (a screen leaves the level).
void StopSfx();

}  // namespace pp::screens
