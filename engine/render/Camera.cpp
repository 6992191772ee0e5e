#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"

namespace eng {

ENG_REFLECT(Camera) {
    // Half the visible height in world units; 0 or less would show nothing (the view collapses to a point).
    r.field("orthographicSize", &Camera::orthographicSize).above(0);
    r.field("backgroundColor", &Camera::backgroundColor);
}

namespace {

// A world's enabled cameras in the order they were enabled, so
// Camera::main() costs no scene walk. Kept in the world's context.
struct EnabledCameras {
    std::vector<Camera*> list;
};

// Scripted touches aim at world points through the main camera.
const bool kTouchMapping = [] {
    TouchScript::SetWorldToScreen([](Vec3 world) -> Vec2 {
        if (const Camera* cam = Camera::main()) return cam->WorldToScreenPoint(world).xy();
        const float w = float(Screen::width()), h = float(Screen::height());
        const float pxPerUnit = h / (2 * 9.6f);
        return {world.x * pxPerUnit + w / 2, world.y * pxPerUnit + h / 2};
    });
    return true;
}();

float PixelsPerUnit(const Camera& c) {
    const float size = c.orthographicSize > 1e-6f ? c.orthographicSize : 1e-6f;
    return float(Screen::height()) / (2 * size);
}

}  // namespace

void Camera::OnEnable() { gameObject().world().context().get<EnabledCameras>().list.push_back(this); }

void Camera::OnDisable() {
    if (auto* cams = gameObject().world().context().find<EnabledCameras>()) std::erase(cams->list, this);
}

Camera* Camera::main() {
    const World* w = World::currentOrNull();
    const auto* cams = w ? w->context().find<EnabledCameras>() : nullptr;
    if (!cams) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : cams->list) {
        if (c->gameObject().CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::aspect() const { return float(Screen::width()) / float(Screen::height()); }

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
    const float ppu = PixelsPerUnit(*this);
    const Vec3 local{(s.x - float(Screen::width()) / 2) / ppu, (s.y - float(Screen::height()) / 2) / ppu, s.z};
    return transform().position() + transform().rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    const float ppu = PixelsPerUnit(*this);
    const Vec3 local = Quat::Inverse(transform().rotation()) * (world - transform().position());
    return {local.x * ppu + float(Screen::width()) / 2, local.y * ppu + float(Screen::height()) / 2, local.z};
}

Mat4 Camera::worldToClipMatrix() const {
    // World -> camera-local (rotation and position only) -> clip x, y in [-1, 1].
    const Quat inv = Quat::Inverse(transform().rotation());
    const Mat4 view = Mat4::TRS({}, inv, {1, 1, 1}) * Mat4::TRS(-transform().position(), Quat::identity(), {1, 1, 1});
    const float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
    Mat4 proj;
    proj.m[0] = 1.f / (size * aspect());
    proj.m[5] = 1.f / size;
    proj.m[10] = 0;  // depth is not used: order comes from sorting
    return proj * view;
}

}  // namespace eng
