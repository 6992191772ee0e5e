// Turns canvases into screen-space geometry for the render system's overlay
// pass: each graphic's mesh is placed by its transform, mapped to logical
// screen pixels by its canvas, and coloured by its tint and group alpha.
// Canvases are drawn in ascending sortingOrder, graphics in hierarchy order.
#pragma once

#include <vector>

namespace eng {

class Canvas;
class DrawList;
class World;

class UIRenderer {
public:
    // One canvas (with the canvases nested in it) into `out`.
    static void DrawCanvas(const Canvas& canvas, DrawList& out);
    // Every enabled root canvas of `world`, back to front.
    static void DrawWorld(const World& world, DrawList& out);
    // The overlay pass order of the UI (after the world, before overlays
    // with a higher order such as debug text).
    static constexpr int kOverlayOrder = 0;
};

}  // namespace eng
