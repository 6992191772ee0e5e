// A canvas: the root of a UI tree. It sizes its own RectTransform to the
// screen (divided by the scale factor of a CanvasScaler on the same object)
// and is drawn after the world, canvases in ascending sortingOrder (ties: the
// order they were enabled in), graphics in hierarchy order.
//
// Render modes:
//  - ScreenSpaceOverlay: canvas world space is the screen in logical pixels
//    (origin bottom-left, y up); the canvas root sits at the screen centre.
//  - ScreenSpaceCamera: the canvas fills the view of `worldCamera`, placed
//    `planeDistance` in front of it; world positions of UI objects are world
//    units, so they line up with sprites. Without a camera it falls back to
//    the overlay mapping.
// A canvas under another canvas is drawn as part of the outer one.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Camera;
class RectTransform;

class Canvas : public Behaviour {
    ENG_CLASS(Canvas, Behaviour)
public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

    Canvas();
    ~Canvas() override;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    float planeDistance = 100;
    // ScreenSpaceCamera: the camera whose view the canvas fills ("worldCamera").
    Ref<Camera> worldCamera;

    // The camera the mapping uses now: worldCamera in ScreenSpaceCamera mode
    // when it is set and enabled, else null (overlay mapping).
    Camera* activeCamera() const;

    // Screen pixels per canvas unit (from a CanvasScaler; 1 without one).
    float scaleFactor() const;
    // Outermost enabled canvas this one is nested in (itself when it is a root canvas).
    const Canvas* rootCanvas() const;
    bool isRootCanvas() const;
    RectTransform* rectTransform() const;

    // Canvas world space <-> logical screen pixels.
    Vec2 WorldToScreen(Vec3 world) const;
    Vec3 ScreenToWorld(Vec2 screen) const;

    // Sizes and places the canvas root for the current screen; called every
    // frame by the UI system and when the canvas is enabled.
    void UpdateLayout();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Enable order, the tie-breaker of sortingOrder.
    uint64_t enableSerial() const { return enableSerial_; }

private:
    float planeDistanceOfRoot() const;
    uint64_t enableSerial_ = 0;
};

}  // namespace eng

ENG_ENUM(eng::Canvas::RenderMode, ScreenSpaceOverlay, ScreenSpaceCamera)
