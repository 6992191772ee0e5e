// A tap-rotate piece: each tap (TouchToRotate) sets a target 90 degrees on,
// and the piece turns to it at a constant angular speed. It is solved while
// its local z angle is one of its accepted angles.
#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace pp {

class Rotation : public eng::MonoBehaviour {
    ENG_CLASS(Rotation, eng::MonoBehaviour)
public:
    std::vector<float> targetAngles;  // accepted local z angles, degrees, compared exactly
    float targetZ = 0;                // degrees: the angle the piece is turning to
    bool isRotating = false;
    bool isCompleted = false;  // the current angle is accepted
    float speedRotate = 250;   // degrees per second (TouchToRotate copies its own)

    bool Accepts(float z) const;
    void Start() override;
    void Update() override;
};

}  // namespace pp
