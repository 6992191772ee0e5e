// The transform of UI objects: a rectangle placed relative to its parent's
// rectangle by anchors, a pivot, an anchored position and a size delta.
//
//   size      = parentSize * (anchorMax - anchorMin) + sizeDelta
//   rect      = (-pivot * size, size)            in this object's local space
//   anchorRef = parentRect.min + parentSize * (anchorMin + (anchorMax - anchorMin) * pivot)
//   localPosition.xy = anchorRef + anchoredPosition
//
// The local position stored by Transform is the single source of truth, so
// code (or a tween) moving localPosition directly is seen by
// anchoredPosition() at once, and nothing overwrites it later. When a
// parent's rectangle changes, children are shifted so that their anchored
// positions stay what they were. A parent that is not a RectTransform counts
// as an empty rectangle at its origin (anchoredPosition == localPosition.xy).
//
// Units are canvas units: screen pixels divided by the canvas scale factor.
#pragma once

#include <array>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"

namespace eng {

class Canvas;

class RectTransform : public Transform {
    ENG_CLASS(RectTransform, Transform)
public:
    RectTransform();
    ~RectTransform() override;

    Vec2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vec2 v);
    // Both anchors at once (one re-layout).
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return pivot_; }
    void setPivot(Vec2 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vec2 v);
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 v);

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    // The parent's rectangle in its local space (empty at the origin without a RectTransform parent).
    Rect parentRect() const;
    // World-space corners: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> worldCorners() const;
    // Axis-aligned screen rectangle (logical pixels, y up) of the world corners,
    // through this object's canvas; the world rectangle when it has no canvas.
    Rect screenRect() const;
    // The nearest enabled Canvas on this object or above it; null when none.
    Canvas* canvas() const;

    // Screen point (logical pixels) -> this rect's local space, through the canvas.
    Vec2 ScreenToLocal(Vec2 screen) const;
    // Whether a screen point lies inside rect() (edges: min inclusive, max exclusive).
    bool ContainsScreenPoint(Vec2 screen) const;

    // Rect and anchor reference for a given parent rectangle (used by re-layout).
    Rect RectFor(const Rect& parent) const;
    Vec2 AnchorReferenceFor(const Rect& parent) const;

private:
    // Sets a layout value while keeping anchoredPosition; re-lays out children.
    template <class F> void ChangeLayout(F&& change);
    // Children keep their anchored positions after this rect changed from `oldRect`.
    void RelayoutChildren(const Rect& oldRect);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
};

}  // namespace eng
