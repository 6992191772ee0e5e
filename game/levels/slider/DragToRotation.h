// A follower that turns by 50 degrees per unit of slider travel and locks
// onto its target angle when the finger lifts near it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/mechanics/Dragable.h"

namespace pp {

class DragToRotation : public eng::MonoBehaviour {
    ENG_CLASS(DragToRotation, eng::MonoBehaviour)
public:
    static constexpr float kDegreesPerUnit = 50.f;

    eng::Ref<Dragable> dragable;
    float minAngleHinger = 3;  // lock tolerance, degrees
    float targetAngle = 0;     // local z, degrees
    bool isCompleted = false;
    eng::Vec3 _lastPosition{};  // the slider's moving-object position last frame

    void Start() override;
    void Update() override;
};

}  // namespace pp
