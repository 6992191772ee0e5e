// Base of everything drawn in the world (sprites, masks, text labels,
// particles). The render system collects the active, enabled renderers each
// frame, sorts them with DrawsBefore and asks each to append its geometry to
// the frame's DrawList, in world units.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/MaskInteraction.h"

namespace eng {

class DrawList;

class Renderer : public Behaviour {
    ENG_CLASS(Renderer, Behaviour)
public:
    // Lower orders draw first (behind); negative values are fine.
    int sortingOrder = 0;
    // Which masks this renderer obeys; the render system applies it to all
    // the geometry Draw appends. Sprite masks themselves ignore it.
    MaskInteraction maskInteraction = MaskInteraction::None;

    // World-space box around what it draws.
    virtual Bounds bounds() const = 0;
    // Appends this frame's geometry (world units). Called only while the
    // renderer is active and enabled.
    virtual void Draw(DrawList& list) = 0;

    // Draw order: lower sortingOrder first; on a tie the larger world z
    // (farther from the camera) first; then hierarchy order (depth-first,
    // parents before children, siblings in order, components of one object in
    // their order). True when `a` draws before `b`.
    static bool DrawsBefore(const Renderer& a, const Renderer& b);
};

}  // namespace eng
