// The engine showcase scene, played end to end by the real runner: sprites
// from the baked atlases, a sprite mask, world and UI text, particles, a
// falling body and a UI button pressed by the scripted touch that ships with
// it. The scene is the quickest way to look at the whole drawing stack
// (docs/rendering.md); this test keeps it working.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const json* FindObject(const json& dump, const std::string& path) {
    for (const json& o : dump["objects"])
        if (o.value("path", "") == path) return &o;
    return nullptr;
}

const json* FindComponent(const json& object, const std::string& type) {
    for (const json& c : object["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

}  // namespace

TEST(ShowcaseScene, PlaysThroughTheScriptAndDrawsEveryModule) {
    const testkit::TempDir tmp("pp-showcase");
    const std::filesystem::path& dir = tmp.path();
    const fs::path dump = dir / "dump.json", shot = dir / "shot.png";
    const proctest::ProcessResult run = proctest::RunProcess(
        PP_RUNNER_PATH,
        {"--headless", "--seconds", "2", "--scene", PP_SOURCE_ASSETS_DIR "/scenes/showcase.json", "--script",
         PP_SOURCE_ASSETS_DIR "/solutions/showcase.json", "--data-dir", (dir / "data").string(), "--dump", dump.string(),
         "--screenshot", shot.string(), "--at", "1.5"},
        dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;

    std::ifstream in(dump);
    const json d = json::parse(in);

    // The ball fell under gravity and came to rest on the cup's rim collider.
    const json* ball = FindObject(d, "FallingBall");
    ASSERT_NE(ball, nullptr);
    const float y = (*ball)["position"][1].get<float>();
    EXPECT_NEAR(y, -3.45f + 0.15f + 0.42f, 0.05f) << "ball at y = " << y;

    // The scripted tap on the UI button started the burst bound to it.
    const json* burst = FindObject(d, "Burst");
    ASSERT_NE(burst, nullptr);
    EXPECT_TRUE((*FindComponent(*burst, "ParticleSystem"))["fields"]["isPlaying"].get<bool>());

    // One atlas page per group of sprites, text pages and particles: a handful of draws.
    EXPECT_GT(d["render"]["drawCalls"].get<int>(), 0);
    EXPECT_LE(d["render"]["drawCalls"].get<int>(), 16);

    // The frame shows the sky, and the title's white letters near the top.
    SDL_Surface* raw = IMG_Load(shot.string().c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 1080);
    EXPECT_EQ(img->h, 1920);
    auto pixel = [&](int x, int yTop) {
        const auto* p = static_cast<const uint8_t*>(img->pixels) + yTop * img->pitch + x * 4;
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto sky = pixel(20, 1000);
    EXPECT_NEAR(sky[0], 0x7E, 3);
    EXPECT_NEAR(sky[1], 0xC8, 3);
    EXPECT_NEAR(sky[2], 0xF2, 3);
    int white = 0;
    for (int x = 100; x < 980; x += 2)
        for (int yy = 90; yy < 190; yy += 2) {
            const auto c = pixel(x, yy);
            if (c[0] > 240 && c[1] > 240 && c[2] > 240) ++white;
        }
    EXPECT_GT(white, 1000) << "the title's letters";
    SDL_FreeSurface(img);
}
