#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteMask.h"

namespace eng {

namespace {

struct OverlayEntry {
    int id;
    int order;
    RenderSystem::OverlayPass fn;
};
struct OverlayRegistry {
    std::mutex mutex;
    std::vector<OverlayEntry> passes;  // sorted by order, stable
    int nextId = 1;
};
OverlayRegistry& overlays() {
    static OverlayRegistry r;
    return r;
}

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

Letterbox Letterbox::Fit(int windowW, int windowH, int screenW, int screenH) {
    windowW = std::max(1, windowW);
    windowH = std::max(1, windowH);
    screenW = std::max(1, screenW);
    screenH = std::max(1, screenH);
    Letterbox lb;
    // Integer arithmetic: the widest fit that keeps the screen's shape.
    if (int64_t(windowW) * screenH <= int64_t(windowH) * screenW) {
        lb.width = windowW;
        lb.height = std::max(1, int(int64_t(windowW) * screenH / screenW));
    } else {
        lb.height = windowH;
        lb.width = std::max(1, int(int64_t(windowH) * screenW / screenH));
    }
    lb.x = (windowW - lb.width) / 2;
    lb.y = (windowH - lb.height) / 2;
    return lb;
}

Vec2 Letterbox::WindowToScreen(Vec2 windowPx, int windowHeight) const {
    const float yUp = float(windowHeight) - windowPx.y;
    const float sx = (windowPx.x - float(x)) / float(width) * float(RenderSystem::kScreenWidth);
    const float sy = (yUp - float(y)) / float(height) * float(RenderSystem::kScreenHeight);
    return {sx, sy};
}

int RenderSystem::AddOverlayPass(int order, OverlayPass fn) {
    auto& r = overlays();
    std::lock_guard lock(r.mutex);
    const int id = r.nextId++;
    auto pos = std::upper_bound(r.passes.begin(), r.passes.end(), order,
                                [](int o, const OverlayEntry& e) { return o < e.order; });
    r.passes.insert(pos, {id, order, std::move(fn)});
    return id;
}

void RenderSystem::RemoveOverlayPass(int id) {
    auto& r = overlays();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.passes, [&](const OverlayEntry& e) { return e.id == id; });
}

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
    for (SpriteMask* m : maskList) DrawGuarded(*m, masks);
    for (const auto& c : list) {
        scene.SetMaskInteraction(c.renderer->maskInteraction);
        scene.SetMaskWrite(-1);
        DrawGuarded(*c.renderer, scene);
    }
    scene.SetMaskInteraction(MaskInteraction::None);
    // A copy, so a pass may add or remove passes while drawing.
    std::vector<OverlayPass> passes;
    {
        auto& r = overlays();
        std::lock_guard lock(r.mutex);
        for (const auto& e : r.passes) passes.push_back(e.fn);
    }
    for (const auto& fn : passes) {
        overlay.SetMaskInteraction(MaskInteraction::None);
        overlay.SetMaskWrite(-1);
        if (fn) fn(overlay);
    }
    return int64_t(list.size() + maskList.size());
}

}  // namespace eng

namespace eng {

// The GPU side is built in GlBackend; until then no render system can start.
class GlBackend {};

namespace {
RenderSystem* gCurrent = nullptr;
}

RenderSystem* RenderSystem::current() { return gCurrent; }

std::unique_ptr<RenderSystem> RenderSystem::Create(World&, std::string& error) {
    error = "GPU drawing is not built yet";
    return nullptr;
}

RenderSystem::~RenderSystem() = default;

}  // namespace eng
