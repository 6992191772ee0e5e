#include "game/flow/VibrateController.h"

namespace pp {

VibrateController* VibrateController::Singleton = nullptr;

ENG_REFLECT(VibrateController) {
    r.field("isCanVibrate", &VibrateController::isCanVibrate);
    r.method("Vibrate", &VibrateController::Vibrate);
    r.method("ToggleVibration", &VibrateController::ToggleVibration);
}

void VibrateController::Vibrate() {}
void VibrateController::ToggleVibration() {}
void VibrateController::Awake() {}
void VibrateController::OnDestroy() {}

}  // namespace pp
