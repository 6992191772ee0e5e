// Pointer events from the event system to components. A component receives
// an event by implementing the matching interface; the event goes to the
// first object, from the graphic under the pointer up through its parents,
// that has an active and enabled component implementing it (every such
// component of that object gets it).
//
//   class Swipe : public eng::MonoBehaviour, public eng::IEndDragHandler {
//       void OnEndDrag(eng::PointerEventData& e) override { ... e.position - e.pressPosition ... }
//   };
//
// Positions are logical screen pixels with the origin at the bottom-left, y up.
#pragma once

#include "engine/core/Math.h"

namespace eng {

class GameObject;
class Graphic;

struct PointerEventData {
    int pointerId = 0;      // the touch's finger id
    Vec2 position;          // now
    Vec2 delta;             // since the last frame
    Vec2 pressPosition;     // where the pointer went down
    bool dragging = false;  // moved past the drag threshold
    // Still a click if released now (cleared once a drag starts).
    bool eligibleForClick = false;
    Graphic* pointerCurrentRaycast = nullptr;  // graphic under the pointer now (null: none)
    Graphic* pointerPressRaycast = nullptr;    // graphic hit when the pointer went down
    GameObject* pointerPress = nullptr;        // nearest object with a down or click handler at the press
    GameObject* pointerDrag = nullptr;         // object that receives the drag events
};

struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
// To the object that got the down, when the pointer is released (or when a
// drag handled by another object starts).
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
// Released over the same object it went down on, without a drag in between.
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
// The pointer moved at least the drag threshold from its press position.
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
// Each frame the pointer moves while dragging (and in the frame the drag begins).
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
// Release (or cancel) after a drag began; never without a begin-drag.
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

}  // namespace eng
