/*
 * Computes a UI rect from the parent's rect, the anchors, the pivot and sizeDelta, and keeps local
 * positions in step when these change. The position is stored as the transform's local position;
 * rect and anchoredPosition are worked out on each request, through the parents. The layout
 * setters therefore go through ChangeLayout, which restores the anchored position after a change
 * and has RelayoutChildren move the descendants. The remaining methods map corners and points
 * between local, world and screen space through the nearest enabled canvas.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace eng {

ENG_REFLECT(RectTransform) {
    // Declared after Transform's "position", so a scene value of
    // anchoredPosition wins over a plain position.
    r.property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin);
    r.property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax);
    r.property("pivot", &RectTransform::pivot, &RectTransform::setPivot);
    r.property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta);
    r.property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition);
    r.readonly("rect", &RectTransform::rect);
}

namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

RectTransform::RectTransform() = default;
RectTransform::~RectTransform() = default;

// The size is the anchor span of the parent plus sizeDelta: a parent 400 wide, anchors 0 to 1 and
// sizeDelta -20 give 380. The pivot is the local origin, so with pivot 0.5 the rect starts at x =
// -190. The size is not clamped and can be negative.
Rect RectTransform::RectFor(const Rect& parent) const {
    Vec2 size = Mul(parent.size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The point in the parent's space that anchoredPosition is measured from: the pivot's place
// between the anchors. With parent x -200, width 400, anchors 0 to 1 and pivot 0.5 it is -200 +
// 400 * 0.5 = 0.
Vec2 RectTransform::AnchorReferenceFor(const Rect& parent) const {
    Vec2 a = anchorMin_ + Mul(anchorMax_ - anchorMin_, pivot_);
    return Vec2{parent.x, parent.y} + Mul(parent.size(), a);
}

// Under a plain Transform or at the root the rect is empty, so the anchors add nothing and the
// size is sizeDelta alone.
Rect RectTransform::parentRect() const {
    if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
    return {};
}

Rect RectTransform::rect() const { return RectFor(parentRect()); }

Vec2 RectTransform::anchoredPosition() const { return localPosition().xy() - AnchorReferenceFor(parentRect()); }

void RectTransform::setAnchoredPosition(Vec2 v) {
    Vec2 p = AnchorReferenceFor(parentRect()) + v;
    setLocalPosition({p.x, p.y, localPosition().z});
}

template <class F>
void RectTransform::ChangeLayout(F&& change) {
    // These three are read before change() runs, since the old anchors and pivot are gone
    // afterwards. The parent's rect does not depend on this object, so one copy serves both sides.
    const Rect parent = parentRect();
    const Vec2 anchored = localPosition().xy() - AnchorReferenceFor(parent);
    const Rect oldRect = RectFor(parent);
    change();
    Vec2 p = AnchorReferenceFor(parent) + anchored;
    if (p != localPosition().xy()) setLocalPosition({p.x, p.y, localPosition().z});
    // Children's positions are relative to this transform, so a move alone needs no work on them;
    // only a changed rect does.
    if (!(RectFor(parent) == oldRect)) RelayoutChildren(oldRect);
}

void RectTransform::RelayoutChildren(const Rect& oldRect) {
    const Rect newRect = rect();
    for (Transform* t : children()) {
        auto* c = dynamic_cast<RectTransform*>(t);
        // A plain Transform child keeps its position, and nothing below it depends on this rect.
        if (!c) continue;
        // Moving by the shift of the reference point keeps the child's anchoredPosition. If this
        // rect, pivot 0.5, grows from 100 to 200 wide, a child anchored to the right edge has its
        // reference go from 50 to 100 and moves by 50.
        Vec2 shift = c->AnchorReferenceFor(newRect) - c->AnchorReferenceFor(oldRect);
        Vec3 lp = c->localPosition();
        if (shift.x != 0 || shift.y != 0) c->setLocalPosition({lp.x + shift.x, lp.y + shift.y, lp.z});
        // The descent stops at a child whose own rect stays the same, such as one with equal
        // anchors, whose size is just sizeDelta.
        Rect childOld = c->RectFor(oldRect);
        if (!(c->RectFor(newRect) == childOld)) c->RelayoutChildren(childOld);
    }
}

void RectTransform::setAnchorMin(Vec2 v) { ChangeLayout([&] { anchorMin_ = v; }); }
void RectTransform::setAnchorMax(Vec2 v) { ChangeLayout([&] { anchorMax_ = v; }); }
void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    // One change for both anchors lays the children out once, with no pass for a half-changed
    // span.
    ChangeLayout([&] {
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::setPivot(Vec2 v) { ChangeLayout([&] { pivot_ = v; }); }
void RectTransform::setSizeDelta(Vec2 v) { ChangeLayout([&] { sizeDelta_ = v; }); }

std::array<Vec3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    return {TransformPoint({r.xMin(), r.yMin(), 0}), TransformPoint({r.xMin(), r.yMax(), 0}),
            TransformPoint({r.xMax(), r.yMax(), 0}), TransformPoint({r.xMax(), r.yMin(), 0})};
}

Canvas* RectTransform::canvas() const {
    for (const Transform* t = this; t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled() && !cv->destroyRequested()) return cv;
    return nullptr;
}

Rect RectTransform::screenRect() const {
    const Canvas* cv = canvas();
    auto corners = worldCorners();
    Vec2 mn{0, 0}, mx{0, 0};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        Vec2 s = cv ? cv->WorldToScreen(corners[i]) : corners[i].xy();
        // The box starts from the first corner; starting from (0, 0) would stretch it to the
        // screen's origin. All corners count because a rotated rect can have its extremes at any
        // of them.
        if (i == 0) {
            mn = mx = s;
            continue;
        }
        mn = {std::min(mn.x, s.x), std::min(mn.y, s.y)};
        mx = {std::max(mx.x, s.x), std::max(mx.y, s.y)};
    }
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const {
    const Canvas* cv = canvas();
    // Without a canvas, screen and world coordinates are taken as the same, as in screenRect.
    Vec3 world = cv ? cv->ScreenToWorld(screen) : Vec3(screen);
    Vec3 local = InverseTransformPoint(world);
    return local.xy();
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const { return rect().Contains(ScreenToLocal(screen)); }

}  // namespace eng
