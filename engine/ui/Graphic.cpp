/*
 * Ties a drawable UI component to its RectTransform and Canvas and answers whether a point hits
 * it. Both hit tests check the raycast flag and the active state first, map the point into local
 * space and hand it to the virtual HitTestLocal, so a subclass changes its hit shape in one place.
 * A missing RectTransform gives null or false instead of a crash.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace eng {

ENG_REFLECT(Graphic) {
    r.property("color", &Graphic::color, &Graphic::setColor);
    r.field("raycastTarget", &Graphic::raycastTarget);
    r.abstract();
    r.validator([](const Graphic& g, const auto& report) {
        if (!g.rectTransform())
            report("transform", "a UI graphic needs a RectTransform: give the object \"transform\": {\"type\": \"RectTransform\"}");
    });
}

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Canvas* Graphic::canvas() const {
    RectTransform* rt = rectTransform();
    return rt ? rt->canvas() : nullptr;
}

void Graphic::Awake() {
    // Scene files are checked by the validator; this catches code that adds a
    // graphic to an object made with a plain Transform.
    if (!rectTransform())
        Debug::LogError("UI graphic '" + type().name + "' on '" + gameObject().path() +
                        "' needs a RectTransform; it will not be drawn or hit");
}

bool Graphic::HitTestLocal(Vec2 local) const {
    RectTransform* rt = rectTransform();
    return rt && rt->rect().Contains(local);
}

bool Graphic::HitTestScreen(Vec2 screen) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    RectTransform* rt = rectTransform();
    // Without a canvas, ScreenToLocal would take the screen point as a world point and could
    // report a false hit.
    if (!rt || !rt->canvas()) return false;
    return HitTestLocal(rt->ScreenToLocal(screen));
}

// Relies on the caller for the canvas mapping, so no canvas is looked up here.
bool Graphic::HitTestWorld(Vec3 world) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    RectTransform* rt = rectTransform();
    return rt && HitTestLocal(rt->InverseTransformPoint(world).xy());
}

}  // namespace eng
