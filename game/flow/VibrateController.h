// The player's vibration setting ("StateVibration") and the short buzz the
// game plays on actions.
#pragma once

#include "engine/core/Component.h"

namespace pp {

class VibrateController : public eng::MonoBehaviour {
    ENG_CLASS(VibrateController, eng::MonoBehaviour)
public:
    static VibrateController* Singleton;

    bool isCanVibrate = true;

    void Vibrate();
    void ToggleVibration();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace pp
