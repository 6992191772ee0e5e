/*
 * Turns an object by the distance its slider has moved since the last frame, and judges the lock
 * when the first touch ends. Once the game is completed, both stop.
 */
#include "game/levels/slider/DragToRotation.h"

#include <cmath>

#include "engine/input/Input.h"
#include "game/flow/GameManager.h"

namespace pp {

ENG_REFLECT(DragToRotation) {
    r.field("dragable", &DragToRotation::dragable).required();
    r.field("minAngleHinger", &DragToRotation::minAngleHinger).min(0);
    r.field("targetAngle", &DragToRotation::targetAngle).finite();
    r.field("isCompleted", &DragToRotation::isCompleted);
}

void DragToRotation::Start() {
    // Without this starting point the first Update would take the slider's whole position as
    // travel.
    if (dragable) _lastPosition = dragable->MovingTransform().position();
}

// No pause test, like the sliding follower.
void DragToRotation::Update() {
    const GameManager* gm = GameManager::Singleton;
    if ((gm && gm->isCompleted) || !dragable) return;
    const eng::Vec3 s = dragable->MovingTransform().position();
    eng::Transform& self = transform();

    // Judged when the first finger lifts. The angle is read in [0, 360) and
    // compared as it is: 359 is not near a target of 0.
    if (eng::Input::touchCount() > 0) {
        const eng::TouchPhase phase = eng::Input::GetTouch(0).phase;
        if (phase == eng::TouchPhase::Ended || phase == eng::TouchPhase::Canceled) {
            eng::Vec3 e = self.localEulerAngles();
            // With a tolerance of 3 and a target of 90, angles from 87 to 93 lock and snap to
            // exactly 90; letting go outside that range unlocks again.
            if (std::fabs(targetAngle - e.z) <= minAngleHinger) {
                e.z = targetAngle;
                self.setLocalEulerAngles(e);
                isCompleted = true;
            } else {
                isCompleted = false;
            }
        }
    }

    const float c = kDegreesPerUnit * eng::Vec3::Distance(s, _lastPosition);
    if (c != 0) {
        eng::Vec3 e = self.localEulerAngles();
        // Distance carries no sign, so x supplies it: 0.5 units to the left subtracts 25 degrees.
        e.z = s.x < _lastPosition.x ? e.z - c : e.z + c;
        self.setLocalEulerAngles(e);
    }
    _lastPosition = dragable->MovingTransform().position();
}

}  // namespace pp
