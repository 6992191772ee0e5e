/*
 * Turns a world's renderers and overlay passes into three draw lists on the CPU, then has the GL
 * backend draw them. Create hooks RenderFrame into the world's Render phase and publishes a
 * non-owning pointer in the world's context; the destructor undoes both, so the world has to
 * outlive the system. RenderFrame gets its lists from BuildFrame, which leaves order to Collect
 * and a throwing Draw to DrawGuarded. Overlay passes are kept in the world's context, so adding or
 * removing them needs no render system.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlBackend.h"
#include "engine/render/ImageFile.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteMask.h"

namespace eng {

namespace {

// One registered pass: `id` is the handle given back to the caller, `order` the key the list is
// sorted by.
struct OverlayEntry {
    int id;
    int order;
    RenderSystem::OverlayPass fn;
};
// A world's overlay passes, in its context.
struct OverlayPasses {
    std::vector<OverlayEntry> passes;  // sorted by order, stable
};
// Ids are unique in the process, so an id never removes another world's pass.
std::atomic<int> g_nextOverlayId{1};

// The sort key is stored beside the borrowed pointer, so the transform is asked once per renderer
// and not at each comparison.
struct Collected {
    Renderer* renderer;
    float z;
};

// Active, enabled renderers in hierarchy order; masks go to `masks`.
void Collect(const World& world, std::vector<Collected>& out, std::vector<SpriteMask*>* masks) {
    world.ForEachObject([&](GameObject& go) {
        for (const auto& c : go.components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || r->destroyRequested() || !r->enabled()) continue;
            // A mask never reaches `out`, even when `masks` is null; that is how SortedRenderers
            // leaves masks out.
            if (auto* m = dynamic_cast<SpriteMask*>(r)) {
                if (masks) masks->push_back(m);
                continue;
            }
            out.push_back({r, r->transform().position().z});
        }
    }, /*includeInactive=*/false);
    // Stable: equal keys keep hierarchy order, which is DrawsBefore's last rule.
    std::stable_sort(out.begin(), out.end(), [](const Collected& a, const Collected& b) {
        if (a.renderer->sortingOrder != b.renderer->sortingOrder) return a.renderer->sortingOrder < b.renderer->sortingOrder;
        // With equal sortingOrder, z 5 draws before z 1, so the nearer one ends up on top.
        return a.z > b.z;
    });
}

// A renderer that throws loses its geometry for the frame, not the frame.
void DrawGuarded(Renderer& r, DrawList& list) {
    try {
        r.Draw(list);
    } catch (const std::exception& e) {
        Debug::LogError(std::string(r.type().name) + ".Draw on '" + r.gameObject().path() + "' failed: " + e.what());
    }
}

}  // namespace

int RenderSystem::AddOverlayPass(World& world, int order, OverlayPass fn) {
    auto& passes = world.context().get<OverlayPasses>().passes;
    const int id = g_nextOverlayId++;
    // upper_bound lands behind equal orders: with 0, 10, 10, 20 in the list, a new 10 goes to
    // index 3, just before the 20.
    auto pos = std::upper_bound(passes.begin(), passes.end(), order,
                                [](int o, const OverlayEntry& e) { return o < e.order; });
    passes.insert(pos, {id, order, std::move(fn)});
    return id;
}

void RenderSystem::RemoveOverlayPass(World& world, int id) {
    // An unknown id, or a world without any overlay passes, changes nothing.
    if (auto* r = world.context().find<OverlayPasses>())
        std::erase_if(r->passes, [&](const OverlayEntry& e) { return e.id == id; });
}

int RenderSystem::AddOverlayPass(int order, OverlayPass fn) { return AddOverlayPass(World::current(), order, std::move(fn)); }

void RenderSystem::RemoveOverlayPass(int id) { RemoveOverlayPass(World::current(), id); }

std::vector<Renderer*> RenderSystem::SortedRenderers(const World& world) {
    std::vector<Collected> list;
    Collect(world, list, nullptr);
    std::vector<Renderer*> out;
    out.reserve(list.size());
    for (const auto& c : list) out.push_back(c.renderer);
    return out;
}

int64_t RenderSystem::BuildFrame(const World& world, DrawList& masks, DrawList& scene, DrawList& overlay) {
    masks.Clear();
    scene.Clear();
    overlay.Clear();
    std::vector<Collected> list;
    std::vector<SpriteMask*> maskList;
    Collect(world, list, &maskList);
    // Masks are drawn in plain hierarchy order, since Collect sorts only the other renderers.
    for (SpriteMask* m : maskList) DrawGuarded(*m, masks);
    for (const auto& c : list) {
        // Both states are set again for each renderer, so a mask write value that one Draw leaves
        // in the list does not carry over to the next.
        scene.SetMaskInteraction(c.renderer->maskInteraction);
        scene.SetMaskWrite(-1);
        DrawGuarded(*c.renderer, scene);
    }
    scene.SetMaskInteraction(MaskInteraction::None);
    // A copy, so a pass may add or remove passes while drawing.
    std::vector<OverlayPass> passes;
    if (const auto* r = world.context().find<OverlayPasses>())
        for (const auto& e : r->passes) passes.push_back(e.fn);
    for (const auto& fn : passes) {
        overlay.SetMaskInteraction(MaskInteraction::None);
        overlay.SetMaskWrite(-1);
        // Calling an empty std::function throws, so an empty pass is skipped.
        if (fn) fn(overlay);
    }
    // Counts what was collected, so a renderer whose Draw threw is included.
    return int64_t(list.size() + maskList.size());
}

RenderSystem* RenderSystem::Of(const World& world) { return world.context().find<RenderSystem>(); }

RenderSystem* RenderSystem::current() {
    const World* w = World::currentOrNull();
    return w ? Of(*w) : nullptr;
}

std::unique_ptr<RenderSystem> RenderSystem::Create(World& world, std::string& error) {
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<RenderSystem> rs(new RenderSystem());
    rs->gl_ = GlBackend::Create(kScreenWidth, kScreenHeight, error);
    // world_ is still null here, so the destructor does not try to remove a hook that was never
    // added.
    if (!rs->gl_) return nullptr;
    rs->world_ = &world;
    RenderSystem* self = rs.get();
    // The hook holds a raw pointer; it stays valid because the destructor removes the hook.
    rs->hookId_ = world.AddHook(FramePhase::Render, [self] {
        if (self->drawEveryFrame_) self->RenderFrame();
    });
    // Found through the world; owned by the caller, who holds the GL context.
    world.context().insert(std::shared_ptr<RenderSystem>(self, [](RenderSystem*) {}));
    return rs;
}

RenderSystem::~RenderSystem() {
    if (world_) {
        world_->RemoveHook(hookId_);
        // Erases the context entry only while it points here, so another system registered for the
        // same world stays findable.
        if (Of(*world_) == this) world_->context().erase<RenderSystem>();
    }
}

bool RenderSystem::drawnThisFrame() const { return world_ && lastDrawnFrame_ == world_->clock().frameCount; }

void RenderSystem::RenderFrame() {
    const int64_t renderers = BuildFrame(*world_, masks_, scene_, overlay_);
    // Cleared once per frame, because the draw calls below all add to the same stats. The renderer
    // count is set even when there is no camera and neither masks nor scene are drawn.
    stats_ = {};
    stats_.renderers = renderers;
    const Camera* cam = Camera::main();
    // Without a camera nothing of the world is seen; overlays still draw.
    gl_->BeginFrame(cam ? cam->backgroundColor : Color::black());
    if (cam) {
        const Mat4 toClip = cam->worldToClipMatrix();
        gl_->DrawMasks(masks_, toClip, stats_);
        gl_->DrawColor(scene_, toClip, stats_);
    }
    Mat4 pixels;  // logical screen pixels -> clip space
    // Scales and shifts each axis to -1..1: x 0 gives -1, x 540 gives 0 and x 1080 gives 1.
    // Elements 12 and 13 hold the shift.
    pixels.m[0] = 2.f / float(kScreenWidth);
    pixels.m[5] = 2.f / float(kScreenHeight);
    pixels.m[12] = -1;
    pixels.m[13] = -1;
    gl_->DrawColor(overlay_, pixels, stats_);
    gl_->EndFrame();
    ++framesDrawn_;
    // Recorded after EndFrame, so a frame that an exception cut short does not count as drawn.
    lastDrawnFrame_ = world_->clock().frameCount;
}

void RenderSystem::Present(int drawableW, int drawableH) { gl_->Present(drawableW, drawableH); }

std::vector<Color32> RenderSystem::ReadFrame() {
    std::vector<Color32> px = gl_->ReadFrame();
    for (Color32& c : px) c.a = 255;
    return px;
}

bool RenderSystem::SaveScreenshot(const std::string& path, std::string& error) {
    const std::vector<Color32> px = ReadFrame();
    if (ImageFile::WritePng(path, kScreenWidth, kScreenHeight, px, error)) return true;
    error = "screenshot not written: " + error;
    return false;
}

}  // namespace eng
