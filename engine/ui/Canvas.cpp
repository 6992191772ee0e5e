#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

namespace eng {

ENG_REFLECT(Canvas) {
    r.field("renderMode", &Canvas::renderMode);
    r.field("sortingOrder", &Canvas::sortingOrder);
    r.field("planeDistance", &Canvas::planeDistance);
    r.validator([](const Canvas& c, const auto& report) {
        if (!c.rectTransform())
            report("transform", "a canvas needs a RectTransform: give the object \"transform\": {\"type\": \"RectTransform\"}");
    });
}

namespace {
uint64_t g_enableCounter = 0;
}

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled() && !cv->destroyRequested()) root = cv;
    return root;
}

bool Canvas::isRootCanvas() const { return const_cast<Canvas*>(this)->rootCanvas() == this; }

float Canvas::scaleFactor() const {
    const Canvas* root = const_cast<Canvas*>(this)->rootCanvas();
    auto* scaler = root->gameObject().GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1;
    return scaler->ScaleFor({static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

Vec2 Canvas::WorldToScreen(Vec3 world) const { return world.xy(); }

Vec3 Canvas::ScreenToWorld(Vec2 screen) const { return {screen.x, screen.y, 0}; }

void Canvas::UpdateLayout() {
    RectTransform* rt = rectTransform();
    if (!rt || !isRootCanvas()) return;
    const Vec2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
    const float s = scaleFactor();
    // The root fills the screen: its rect is the screen in canvas units, its
    // scale turns canvas units into screen pixels, its pivot is the centre.
    const Vec2 size = screen / s;
    if (rt->anchorMin() != Vec2{0.5f, 0.5f} || rt->anchorMax() != Vec2{0.5f, 0.5f})
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    if (rt->pivot() != Vec2{0.5f, 0.5f}) rt->setPivot({0.5f, 0.5f});
    if (rt->sizeDelta() != size) rt->setSizeDelta(size);
    const Vec3 centre{screen.x / 2, screen.y / 2, 0};
    if (rt->position() != centre) rt->setPosition(centre);
    if (!(rt->rotation() == Quat::identity())) rt->setRotation(Quat::identity());
    const Vec3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vec3{1, 1, 1};
    const Vec3 local{parentScale.x != 0 ? s / parentScale.x : s, parentScale.y != 0 ? s / parentScale.y : s, 1};
    if (rt->localScale() != local) rt->setLocalScale(local);
}

void Canvas::Awake() { UpdateLayout(); }

void Canvas::OnEnable() {
    enableSerial_ = ++g_enableCounter;
    UpdateLayout();
}


}  // namespace eng
