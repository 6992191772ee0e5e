// UI costs per frame: building a canvas's geometry (done every frame) and
// hit testing a touch, for a menu-sized canvas and a crowded one.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"

using namespace eng;

namespace {

// `n` images in rows of 8 panels, every fourth a radial fill (the heaviest mesh).
Canvas& BuildCanvas(World& w, int n) {
    // Every object here is created with the RectTransform type; the static_casts below depend on
    // that.
    GameObject* root = w.CreateGameObject("Canvas", nullptr, &RectTransform::StaticType());
    auto* canvas = root->AddComponent<Canvas>();
    GameObject* panel = nullptr;
    for (int i = 0; i < n; ++i) {
        // Runs at i = 0 as well, so panel is set before the first cell uses it.
        if (i % 8 == 0) {
            panel = w.CreateGameObject("Row", &root->transform(), &RectTransform::StaticType());
            static_cast<RectTransform&>(panel->transform()).setSizeDelta({1000, 100});
        }
        GameObject* go = w.CreateGameObject("Cell", &panel->transform(), &RectTransform::StaticType());
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setSizeDelta({100, 100});
        // Columns run from -420 to 420 in steps of 120. Rows run from -800 to 850 in steps of 110
        // and wrap after 16, so cell 128 gets the same anchored position as cell 0 and the
        // 400-image canvas is stacked several deep.
        rt.setAnchoredPosition({float(i % 8) * 120 - 420, float(i / 8 % 16) * 110 - 800});
        auto* img = go->AddComponent<Image>();
        if (i % 4 == 0) {
            img->imageType = Image::Type::Filled;
            img->fillMethod = Image::FillMethod::Radial360;
            img->setFillAmount(0.6f);
        }
    }
    return *canvas;
}

}  // namespace

static void BM_DrawCanvas(benchmark::State& state) {
    World w;
    Canvas& canvas = BuildCanvas(w, int(state.range(0)));
    DrawList list;
    for (auto _ : state) {
        // Without this the list would grow by a whole canvas per iteration.
        list.Clear();
        UIRenderer::DrawCanvas(canvas, list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    // Items are images, so the cost per image can be compared between 40 and 400.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DrawCanvas)->Arg(40)->Arg(400);

static void BM_RaycastTouch(benchmark::State& state) {
    World w;
    BuildCanvas(w, int(state.range(0)));
    EventSystem* es = EventSystem::For(w);
    // The touch point is the same each time, so iterations differ only by noise.
    for (auto _ : state) benchmark::DoNotOptimize(es->Raycast({540, 960}));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaycastTouch)->Arg(40)->Arg(400);
