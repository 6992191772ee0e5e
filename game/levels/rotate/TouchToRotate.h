// Runs a tap-rotate level: a tap turns every resting Rotation under the
// finger by 90 degrees. When every piece is solved it wins the level, or,
// with a rotationController, hands the level to that drag-rotate stage.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "game/levels/LevelController.h"
#include "game/levels/rotate/RotateController.h"
#include "game/mechanics/Rotation.h"

namespace pp {

class TouchToRotate : public LevelController {
    ENG_CLASS(TouchToRotate, LevelController)
public:
    std::vector<eng::Ref<Rotation>> rotations;
    float speedRotate = 250;  // degrees per second, copied to every piece at start
    std::shared_ptr<eng::AudioClip> pickAudioClip;
    eng::Ref<RotateController> rotationController;  // optional next stage, disabled until handed over
    // isCompleted (inherited): this stage is done, won or handed over.

    void TouchToRotateObject();
    void CheckWin();
    // Disables every piece's 2D collider, so the next stage's probe sees past them.
    void DeactiveCollider2Ds();
    void Start() override;
    void Update() override;

protected:
    // Taps have no pause gate: a piece solved while paused still ends the level.
    bool FinishesWhilePaused() const override { return true; }

private:
    std::vector<eng::Collider2D*> hits_;
};

}  // namespace pp
