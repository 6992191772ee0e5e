#include "game/mechanics/Rotation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace pp {

ENG_REFLECT(Rotation) {
    r.field("targetAngles", &Rotation::targetAngles).required();  // with none the piece is never solved
    r.field("targetZ", &Rotation::targetZ).finite();
    r.field("isRotating", &Rotation::isRotating);
    r.field("isCompleted", &Rotation::isCompleted);
    r.field("speedRotate", &Rotation::speedRotate).above(0);
}

bool Rotation::Accepts(float z) const { return std::find(targetAngles.begin(), targetAngles.end(), z) != targetAngles.end(); }

void Rotation::Start() {
    const float z = transform().localEulerAngles().z;
    targetZ = z;
    isCompleted = Accepts(z);
}

void Rotation::Update() {
    if (!isRotating) return;
    const eng::Vec3 e = transform().localEulerAngles();
    if (e.z == targetZ) return;
    // A straight step in angle space: from 270 toward 360 it goes up, never
    // round the short way; the engine reports the result in [0, 360).
    const float step = speedRotate * eng::Time::deltaTime();
    transform().setLocalEulerAngles(eng::Vec3::MoveTowards(e, {e.x, e.y, targetZ}, step));
    const float z = transform().localEulerAngles().z;
    if (std::fabs(eng::Mathf::DeltaAngle(z, targetZ)) < 0.01f) {
        transform().setLocalEulerAngles({e.x, e.y, targetZ});
        // The reported angle (360 reads 0), truncated toward zero: the
        // accepted angles are whole degrees.
        const float landed = std::trunc(transform().localEulerAngles().z);
        transform().setLocalEulerAngles({e.x, e.y, landed});
        isCompleted = Accepts(landed);
        isRotating = false;
    }
}

}  // namespace pp
