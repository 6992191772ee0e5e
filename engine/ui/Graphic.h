// Base of everything a canvas draws (images, raw images, UI text): a colour,
// whether it catches pointer events, and the geometry it emits.
//
// A graphic belongs to the nearest enabled Canvas on its object or above it,
// and lives on an object whose transform is a RectTransform (scene files say
// "transform": {"type": "RectTransform"}; the validator reports otherwise).
// Canvases draw their graphics in hierarchy order: later siblings and
// children on top.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UIMesh.h"

namespace eng {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
    ENG_CLASS(Graphic, Behaviour)
public:
    Graphic();
    ~Graphic() override;

    Color color() const { return color_; }
    virtual void setColor(Color c) { color_ = c; }

    // Pointer events hit this graphic (and go to handlers on it or its parents).
    bool raycastTarget = true;

    // A multiplier on color() that buttons use for their pressed and disabled
    // looks; run-time state, not saved in scene data.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }

    // The object's RectTransform; null when its transform is a plain Transform.
    RectTransform* rectTransform() const;
    // The nearest enabled Canvas on this object or above it; null when none.
    Canvas* canvas() const;

    // Appends the geometry in the rect transform's local space, with color()
    // in the vertices. The canvas applies tint and group alpha on top.
    virtual void PopulateMesh(UIMesh& mesh) const = 0;

    // Whether a point in local space hits the graphic; by default inside rect().
    virtual bool HitTestLocal(Vec2 local) const;
    // Whether a screen point (logical pixels, y up) hits the graphic: active,
    // enabled, raycastTarget, under a canvas and HitTestLocal.
    bool HitTestScreen(Vec2 screen) const;
    // The same for a point already in canvas world space (hit tests map the
    // screen point once per canvas).
    bool HitTestWorld(Vec3 world) const;

    void Awake() override;

private:
    Color color_ = Color::white();
    Color tint_ = Color::white();
};

}  // namespace eng
