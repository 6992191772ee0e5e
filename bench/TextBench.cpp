// Text: laying a label out again (glyphs already in the atlas), a curve-style
// edit and push of every character, the first rasterisation of a face's
// glyphs, and appending a label's quads to the draw list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/text/Font.h"
#include "engine/text/TextLabel.h"
#include "engine/text/TextMesh.h"

using namespace eng;

namespace {
const std::string kLine = "Level 12: pour the tea before it gets cold!";  // 43 characters

TextStyle StyleOf(float size, float outline) {
    std::string err;
    TextStyle s;
    s.font = Font::Default(err);
    s.fontSize = size;
    s.outlineWidth = outline;
    return s;
}
}  // namespace

// Relayout of a 43-character label, outline on.
static void BM_Relayout(benchmark::State& state) {
    TextMesh mesh;
    mesh.setStyle(StyleOf(60, 4));
    mesh.setText(kLine);
    mesh.EnsureMesh();
    for (auto _ : state) {
        mesh.ForceMeshUpdate();
        benchmark::DoNotOptimize(mesh.textInfo().characterCount);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kLine.size()));
}
BENCHMARK(BM_Relayout);

// What a bend effect does each time: rebuild, move every visible quad, push.
static void BM_BendAndPush(benchmark::State& state) {
    TextMesh mesh;
    mesh.setStyle(StyleOf(60, 4));
    mesh.setText(kLine);
    for (auto _ : state) {
        mesh.ForceMeshUpdate();
        TextInfo& info = mesh.textInfo();
        for (const TextCharacterInfo& c : info.characterInfo) {
            if (!c.isVisible) continue;
            auto& v = info.meshInfo[static_cast<std::size_t>(c.materialIndex)].vertices;
            const float lift = 50 * std::sin(c.origin.x * 0.01f);
            for (int k = 0; k < 4; ++k) v[static_cast<std::size_t>(c.vertexIndex + k)].y += lift;
        }
        mesh.UpdateVertexData();
        benchmark::DoNotOptimize(mesh.drawMeshes().data());
    }
}
BENCHMARK(BM_BendAndPush);

// First use of a size: opening the face and rasterising 43 glyphs with outlines.
static void BM_FirstRasterisation(benchmark::State& state) {
    int size = 20;
    for (auto _ : state) {
        state.PauseTiming();
        std::string err;
        Assets::ClearCache();  // a fresh font, so every glyph is new
        TextMesh mesh;
        mesh.setStyle(StyleOf(static_cast<float>(size), static_cast<float>(state.range(0))));
        mesh.setText(kLine);
        state.ResumeTiming();
        mesh.EnsureMesh();
        benchmark::DoNotOptimize(mesh.textInfo().characterCount);
        size = size == 120 ? 20 : size + 1;
    }
}
BENCHMARK(BM_FirstRasterisation)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

// A world label's Draw: 43 outline and fill quads into the draw list.
static void BM_DrawLabel(benchmark::State& state) {
    World world;
    auto* label = world.CreateGameObject("Label")->AddComponent<TextLabel>();
    label->setText(kLine);
    label->setFontSize(60);
    label->setOutlineWidth(4);
    DrawList list;
    for (auto _ : state) {
        list.Clear();
        label->Draw(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
}
BENCHMARK(BM_DrawLabel);
