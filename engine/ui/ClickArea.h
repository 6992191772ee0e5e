// An invisible clickable box: catches pointer events over its rect (it draws
// nothing) and runs onClick when clicked. Native ad panels use these as the
// click boxes they register with the ad bridge; turning one off (enabled =
// false) lets taps through to whatever is beneath.
#pragma once

#include <utility>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/PersistentEvent.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class ClickArea : public Graphic, public IPointerClickHandler {
    ENG_CLASS(ClickArea, Graphic)
public:
    ClickArea();
    ~ClickArea() override;

    PersistentEvent onClick;

    // The box in logical screen pixels (origin bottom-left, y up).
    Rect screenRect() const;
    // Enabled, active, and the point inside the box.
    bool Contains(Vec2 screen) const;

    void PopulateMesh(UIMesh& mesh) const override;
    void OnPointerClick(PointerEventData& e) override;

    std::vector<PersistentCall> onClickCalls() const { return onClick.persistentCalls; }
    void setOnClickCalls(std::vector<PersistentCall> calls) { onClick.persistentCalls = std::move(calls); }
};

}  // namespace eng
