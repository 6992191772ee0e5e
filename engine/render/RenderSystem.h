// Draws the world and the overlay passes (UI canvases) into the logical
// 1080 x 1920 frame, then letterboxes it into the window.
//
// One render system exists per GL context; the runner makes it after the
// window (or the headless offscreen context) and before the scene loads, and
// destroys it before the world. The world finds it through its context.
// Each frame (the World's Render phase) it
//   1. collects active, enabled renderers in hierarchy order and sorts them
//      with Renderer::DrawsBefore,
//   2. writes every sprite mask into the stencil buffer,
//   3. draws the sorted renderers, then each overlay pass in its order, with
//      the logical screen's pixel projection (origin bottom-left).
// Batches break only on texture, blend mode or mask state.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderStats.h"

namespace eng {

class Camera;
class Renderer;
class World;
class GlBackend;

class RenderSystem {
public:
    static constexpr int kScreenWidth = 1080;
    static constexpr int kScreenHeight = 1920;

    // Needs a current OpenGL 3.3 core (or compatible) context. Hooks itself
    // into `world`'s Render phase. Null with `error` set when the context
    // lacks what the renderer needs (shaders, framebuffers, a stencil).
    static std::unique_ptr<RenderSystem> Create(World& world, std::string& error);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // The render system drawing `world`, if any (it is found through the
    // world's context; the caller of Create owns it).
    static RenderSystem* Of(const World& world);
    // The render system of the current world, if any.
    static RenderSystem* current();

    // Draws the frame into the logical framebuffer now (the Render hook calls
    // it when drawing is on).
    void RenderFrame();
    // When false, the Render hook skips drawing (headless runs that need no
    // picture this frame); RenderFrame still draws on request.
    void SetDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    bool drawEveryFrame() const { return drawEveryFrame_; }

    // Copies the last frame into the bound default framebuffer of a drawable
    // of `drawableW` x `drawableH` pixels, letterboxed, bars black.
    void Present(int drawableW, int drawableH);

    // The last frame as texels, bottom row first, alpha forced opaque.
    std::vector<Color32> ReadFrame();
    // Writes the last frame as a PNG; false with `error` naming the file.
    bool SaveScreenshot(const std::string& path, std::string& error);

    const RenderStats& lastFrameStats() const { return stats_; }
    int64_t framesDrawn() const { return framesDrawn_; }
    // RenderFrame ran during the world's current frame.
    bool drawnThisFrame() const;

    // --- overlay passes (UI) ----------------------------------------------
    // Drawn after `world`'s renderers in ascending `order` (equal orders in
    // the order added), in logical screen pixels. Safe to call with no render
    // system; the passes belong to the world (its context) and are kept until
    // removed or the world goes. Without a world: the current one.
    using OverlayPass = std::function<void(DrawList&)>;
    static int AddOverlayPass(World& world, int order, OverlayPass fn);
    static void RemoveOverlayPass(World& world, int id);
    static int AddOverlayPass(int order, OverlayPass fn);
    static void RemoveOverlayPass(int id);

    // --- CPU side, also used by tests ---------------------------------------
    // The world's active, enabled renderers that are not masks, in draw order.
    static std::vector<Renderer*> SortedRenderers(const World& world);
    // Builds the frame's geometry: `masks` gets every active mask, `scene`
    // the sorted renderers, `overlay` the overlay passes. Returns the number
    // of renderers drawn.
    static int64_t BuildFrame(const World& world, DrawList& masks, DrawList& scene, DrawList& overlay);

private:
    RenderSystem() = default;

    World* world_ = nullptr;
    int hookId_ = 0;
    bool drawEveryFrame_ = true;
    std::unique_ptr<GlBackend> gl_;
    DrawList masks_, scene_, overlay_;
    RenderStats stats_;
    int64_t framesDrawn_ = 0;
    int lastDrawnFrame_ = -1;  // the world's frameCount at the last RenderFrame
};

}  // namespace eng
