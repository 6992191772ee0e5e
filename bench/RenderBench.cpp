// The GPU renderer on the offscreen driver (Mesa llvmpipe, software):
//  - 500 sprites from one atlas: draw calls per frame (at most 2 expected),
//  - the cost of a whole frame of 0, 50 and 500 sprites (glFinish included),
//  - a brush stroke on a 1024 x 1024 texture: only the dirty rectangle is sent.
// Run with SDL_VIDEODRIVER=offscreen (set here when not given).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace eng;

// Holds the GL 3.3 core context that the benchmarks draw with. gl ends up non-null only when the
// window, the context and the loading of api have all succeeded, so testing gl is enough before
// using api.
struct Context {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    GlApi api;
    Context() {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window = SDL_CreateWindow("bench", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) gl = SDL_GL_CreateContext(window);
        std::string e;
        if (gl && !api.Load(e)) gl = nullptr;
    }
};

// Built on the first call and kept until the process ends, so the benchmarks share one context.
// Each of them tests ctx().gl before it makes a Scene, which also means the context exists by
// then.
Context& ctx() {
    static Context c;
    return c;
}

// A world with a main camera and `n` sprites cut from one 512 x 512 atlas.
struct Scene {
    // Declared first so that it is destroyed last: render was created on this world and has to go
    // before it.
    World world;
    std::unique_ptr<RenderSystem> render;
    std::shared_ptr<Texture2D> atlas;
    explicit Scene(int n, std::string& error) {
        render = RenderSystem::Create(world, error);
        // On failure render stays null and the world stays empty; callers test render and report
        // the error text.
        if (!render) return;
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        atlas = std::make_shared<Texture2D>(512, 512, false);
        // Halving x and y fits 0..511 into 0..255. Bit 6 of x ^ y makes a checkerboard of 64-texel
        // squares that match the sprite cells: the cell at (64, 0) has alpha 255, the one at (0,
        // 0) has 160.
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                atlas->SetPixel32(x, y, {uint8_t(x / 2), uint8_t(y / 2), 200, uint8_t((x ^ y) & 64 ? 255 : 160)});
        atlas->Apply();
        for (int i = 0; i < n; ++i) {
            GameObject* go = world.CreateGameObject("Sprite");
            go->transform().setPosition({float(i % 20) * 0.5f - 5, float(i / 20) * 0.7f - 9, 0});
            go->transform().setLocalEulerAngles({0, 0, float(i * 7 % 360)});
            auto* sr = go->AddComponent<SpriteRenderer>();
            const float cell = 64;
            // The 64 cells are used in turn and then reused: sprite 77 takes column 5 of row 1,
            // the rectangle at (320, 64).
            sr->setSprite(Sprite::Create(atlas, {float(i % 8) * cell, float(i / 8 % 8) * cell, cell, cell}));
            // Orders run from -2 to 2 and change from one sprite to the next, so creation order is
            // not drawing order and the sort has work to do.
            sr->sortingOrder = i % 5 - 2;
            sr->setColor(Color(1, 1, 1, 0.9f));
        }
    }
};

void AtlasDrawCalls(benchmark::State& state) {
    if (!ctx().gl) { state.SkipWithError("no offscreen GL context"); return; }
    std::string error;
    Scene scene(500, error);
    if (!scene.render) { state.SkipWithError(error.c_str()); return; }
    for (auto _ : state) {
        scene.render->RenderFrame();
        // Waits for the driver to finish, so that rasterising falls inside the timed iteration.
        ctx().api.Finish();
    }
    const RenderStats& s = scene.render->lastFrameStats();
    state.counters["drawCalls"] = double(s.drawCalls);
    state.counters["batches"] = double(s.batches);
    // Turns a batching regression into a failed run instead of just a different number. The count
    // is that of the last frame.
    if (s.drawCalls > 2) state.SkipWithError(("500 atlas sprites took " + std::to_string(s.drawCalls) + " draw calls").c_str());
}
BENCHMARK(AtlasDrawCalls)->Unit(benchmark::kMillisecond);

// The argument is the number of sprites; 0 gives the fixed cost of a frame, to subtract from the
// others.
void Frame(benchmark::State& state) {
    if (!ctx().gl) { state.SkipWithError("no offscreen GL context"); return; }
    std::string error;
    Scene scene(int(state.range(0)), error);
    if (!scene.render) { state.SkipWithError(error.c_str()); return; }
    scene.render->RenderFrame();  // first upload outside the timing
    for (auto _ : state) {
        scene.render->RenderFrame();
        ctx().api.Finish();
    }
    state.counters["drawCalls"] = double(scene.render->lastFrameStats().drawCalls);
}
BENCHMARK(Frame)->Arg(0)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The CPU half alone: collecting, sorting and building the geometry.
void BuildFrame500(benchmark::State& state) {
    if (!ctx().gl) { state.SkipWithError("no offscreen GL context"); return; }
    std::string error;
    Scene scene(500, error);
    if (!scene.render) { state.SkipWithError(error.c_str()); return; }
    // The same three lists go into every call, so constructing them is not timed.
    DrawList masks, list, overlay;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RenderSystem::BuildFrame(scene.world, masks, list, overlay));
    }
}
BENCHMARK(BuildFrame500)->Unit(benchmark::kMicrosecond);

// A 24-texel brush dragged 40 texels across a 1024 x 1024 canvas, one Apply
// and one frame per iteration: the upload is the stroke's bounding box.
void StrokeUpload1024(benchmark::State& state) {
    if (!ctx().gl) { state.SkipWithError("no offscreen GL context"); return; }
    std::string error;
    Scene scene(0, error);
    if (!scene.render) { state.SkipWithError(error.c_str()); return; }
    auto canvas = std::make_shared<Texture2D>(1024, 1024, true);
    GameObject* go = scene.world.CreateGameObject("Canvas");
    go->AddComponent<SpriteRenderer>()->setSprite(Sprite::Create(canvas, {0, 0, 1024, 1024}, {0.5f, 0.5f}, 100));
    scene.render->RenderFrame();  // the first, whole upload
    int64_t texels = 0, uploads = 0, iterations = 0;
    int start = 100;
    bool wrong = false;
    for (auto _ : state) {
        const int y0 = 500, r = 12;
        // Stamps 41 discs of radius 12 with centres from start to start + 40. The box touched is
        // 65 x 25 = 1625 texels, against 1,048,576 for the whole canvas.
        for (int step = 0; step <= 40; ++step)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (dx * dx + dy * dy <= r * r) canvas->SetPixel32(start + step + dx, y0 + dy, {0, 0, 0, 0});
        // Read before Apply and the frame, while it describes this stroke's writes; the upload is
        // compared with it below.
        const TexelRect dirty = canvas->dirtyRect();
        canvas->Apply();
        scene.render->RenderFrame();
        ctx().api.Finish();
        const RenderStats& s = scene.render->lastFrameStats();
        // Sticky, so one bad frame is still reported after later good ones.
        wrong |= s.uploadedTexels != dirty.area();
        texels += s.uploadedTexels;
        uploads += s.textureUploads;
        ++iterations;
        // Start goes 100, 140 and so on to 820, then back to 100. The furthest texel is 820 + 40 +
        // 12 = 872, so no stroke leaves the canvas.
        start = start >= 800 ? 100 : start + 40;
    }
    state.counters["texelsPerUpload"] = double(texels) / double(uploads ? uploads : 1);
    state.counters["uploadsPerFrame"] = double(uploads) / double(iterations ? iterations : 1);
    if (wrong) state.SkipWithError("an upload sent more than the dirty rectangle");
}
BENCHMARK(StrokeUpload1024)->Unit(benchmark::kMillisecond);

}  // namespace
