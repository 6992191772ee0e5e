// The orthographic camera. The frame shows the logical screen (1080 x 1920
// pixels, origin bottom-left, y up); a camera of orthographicSize s shows 2s
// world units from the bottom edge to the top, centred on its position.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace eng {

class Camera : public Behaviour {
    ENG_CLASS(Camera, Behaviour)
public:
    // Half the visible height in world units: 9.6 shows 1080 x 1920 pixels at 100 texels per unit.
    float orthographicSize = 9.6f;
    Color backgroundColor{0.55f, 0.78f, 0.93f, 1.f};

    // The first enabled camera on an object tagged "MainCamera", else the
    // first enabled camera, in the order they were enabled; null when none.
    static Camera* main();

    // Width over height of the logical screen.
    float aspect() const;
    // Screen pixels (z: distance in front of the camera) -> world point.
    // The camera's position and rotation apply; its scale does not.
    Vec3 ScreenToWorldPoint(Vec3 screenPx) const;
    // World point -> screen pixels; z is the distance in front of the camera.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // Clip-space matrix of the world view (column-major, for the renderer).
    Mat4 worldToClipMatrix() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
