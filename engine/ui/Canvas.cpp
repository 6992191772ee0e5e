/*
 * Fits a root canvas to the screen and converts points between canvas world space and screen
 * pixels. Mode, camera and plane distance come from the outermost enabled canvas, so a nested
 * canvas maps points just as its root does, and UpdateLayout leaves nested ones alone. Enabling
 * takes a fresh serial, lays the canvas out and registers it with the EventSystem; disabling
 * unregisters it.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace eng {

ENG_REFLECT(Canvas) {
    r.field("renderMode", &Canvas::renderMode);
    r.field("sortingOrder", &Canvas::sortingOrder);
    r.field("planeDistance", &Canvas::planeDistance);
    r.field("worldCamera", &Canvas::worldCamera);
    r.validator([](const Canvas& c, const auto& report) {
        // Overlay mode ignores the distance, so it is only checked for the camera mode.
        if (c.renderMode == Canvas::RenderMode::ScreenSpaceCamera && c.planeDistance <= 0)
            report("planeDistance", "must be positive (the canvas sits that far in front of the camera)");
        if (!c.rectTransform())
            report("transform", "a canvas needs a RectTransform: give the object \"transform\": {\"type\": \"RectTransform\"}");
    });
}

namespace {
// Shared by the canvases of every world. It is incremented before use, so the first canvas enabled
// gets 1 and 0 means never enabled.
uint64_t g_enableCounter = 0;
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

const Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // Climbs to the very top instead of stopping at the first match, so the last canvas found is
    // the outermost. A disabled canvas in between is skipped: with A over B over C and B disabled,
    // C still gets A.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->enabled() && !cv->destroyRequested()) root = cv;
    return root;
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    auto* scaler = root->gameObject().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1;
    return scaler->ScaleFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

Camera* Canvas::activeCamera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
    Camera* cam = root->worldCamera.get();
    return cam && cam->isActiveAndEnabled() ? cam : nullptr;
}

Vec2 Canvas::WorldToScreen(Vec3 world) const {
    if (Camera* cam = activeCamera()) return cam->WorldToScreenPoint(world).xy();
    return world.xy();
}

Vec3 Canvas::ScreenToWorld(Vec2 screen) const {
    if (Camera* cam = activeCamera()) return cam->ScreenToWorldPoint({screen.x, screen.y, planeDistanceOfRoot()});
    return {screen.x, screen.y, 0};
}

float Canvas::planeDistanceOfRoot() const { return rootCanvas()->planeDistance; }

void Canvas::UpdateLayout() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const float s = scaleFactor();
    // The root fills the screen: its rect is the screen in canvas units, its
    // scale turns canvas units into screen pixels, its pivot is the centre.
    const Vec2 size = screen / s;
    // Both anchors sit at one point so that sizeDelta below can serve as the full size.
    if (rt->anchorMin() != Vec2{0.5f, 0.5f} || rt->anchorMax() != Vec2{0.5f, 0.5f})
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    if (rt->pivot() != Vec2{0.5f, 0.5f}) rt->setPivot({0.5f, 0.5f});
    // Example: a 2160x1920 screen at scale 2 gives a root of 1080x960 canvas units.
    if (rt->sizeDelta() != size) rt->setSizeDelta(size);
    // Overlay: canvas world space is the screen. Camera: the canvas stands in
    // the camera's view, one screen pixel being 2 * orthographicSize / height
    // world units.
    Vec3 centre{screen.x / 2, screen.y / 2, 0};
    Quat rotation = Quat::identity();
    float worldPerPixel = 1;
    if (Camera* cam = activeCamera()) {
        centre = cam->ScreenToWorldPoint({screen.x / 2, screen.y / 2, planeDistance});
        rotation = cam->transform().rotation();
        // With orthographicSize 5 and a screen 1000 pixels high, one pixel is 2 * 5 / 1000 = 0.01
        // world units.
        worldPerPixel = 2 * cam->orthographicSize / screen.y;
    }
    if (rt->position() != centre) rt->setPosition(centre);
    if (!(rt->rotation() == rotation)) rt->setRotation(rotation);
    const float k = s * worldPerPixel;
    const Vec3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vec3{1, 1, 1};
    // Divides out the parent's scale so the world scale comes to k: k = 2 under a parent scaled by
    // 4 gives 0.5. An axis the parent scales to zero keeps k, which avoids dividing by zero.
    const Vec3 local{parentScale.x != 0 ? k / parentScale.x : k, parentScale.y != 0 ? k / parentScale.y : k, 1};
    if (rt->localScale() != local) rt->setLocalScale(local);
}

void Canvas::Awake() { UpdateLayout(); }

void Canvas::OnEnable() {
    // Enabling again takes a new serial, so the canvas moves in front of others with the same
    // sortingOrder.
    enableSerial_ = ++g_enableCounter;
    UpdateLayout();
    EventSystem::Register(*this);
}

void Canvas::OnDisable() { EventSystem::Unregister(*this); }


}  // namespace eng
