/*
 * Gives an undrawn rectangle click handling by being a Graphic with an empty mesh, so the
 * EventSystem's hit testing can find it like other graphics.
 */
#include "engine/ui/ClickArea.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace eng {

ENG_REFLECT(ClickArea) {
    r.property("onClick", &ClickArea::onClickCalls, &ClickArea::setOnClickCalls);
    r.validator([](const ClickArea& a, const auto& report) { PersistentEvent::Validate(a.onClick.persistentCalls, "onClick", report); });
}

ClickArea::ClickArea() = default;
ClickArea::~ClickArea() = default;

Rect ClickArea::screenRect() const {
    RectTransform* rt = rectTransform();
    // Without a RectTransform the result is a default Rect; Contains returns false in that case.
    return rt ? rt->screenRect() : Rect{};
}

bool ClickArea::Contains(Vec2 screen) const {
    RectTransform* rt = rectTransform();
    return isActiveAndEnabled() && rt && rt->ContainsScreenPoint(screen);
}

// Nothing to draw: the box only catches pointer events.
void ClickArea::PopulateMesh(UIMesh&) const {}

// The object's path is passed along to name the source of the call.
void ClickArea::OnPointerClick(PointerEventData&) { onClick.Invoke("ClickArea '" + gameObject().path() + "'"); }

}  // namespace eng
