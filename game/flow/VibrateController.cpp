#include "game/flow/VibrateController.h"

#include "engine/core/SceneSingleton.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"

namespace pp {

namespace {
constexpr const char* kStateVibration = "StateVibration";  // 1 = on, 0 = off
}

VibrateController* VibrateController::Singleton = nullptr;

ENG_REFLECT(VibrateController) {
    r.field("isCanVibrate", &VibrateController::isCanVibrate);
    r.method("Vibrate", &VibrateController::Vibrate);
    r.method("ToggleVibration", &VibrateController::ToggleVibration);
}

// One short pulse (the game's constant pattern) when the player has vibration
// on and the device has haptics; otherwise nothing.
void VibrateController::Vibrate() {
    if (isCanVibrate && eng::Haptics::SupportsHaptics()) eng::Haptics::PlayConstant(0.1f, 0.1f, 0.1f);
}

void VibrateController::ToggleVibration() {
    isCanVibrate = !isCanVibrate;
    eng::Prefs::SetInt(kStateVibration, isCanVibrate ? 1 : 0);
}

void VibrateController::Awake() {
    eng::SceneSingleton<VibrateController>::Claim(Singleton, *this);
    // A fresh install has vibration on.
    if (!eng::Prefs::HasKey(kStateVibration)) eng::Prefs::SetInt(kStateVibration, 1);
    isCanVibrate = eng::Prefs::GetInt(kStateVibration, 1) == 1;
}

void VibrateController::OnDestroy() {
    eng::SceneSingleton<VibrateController>::Release(Singleton, *this);
}

}  // namespace pp
