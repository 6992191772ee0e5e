// The runner's drawing end to end: a scene file with PNG sprites and a mask,
// drawn headless on the offscreen driver, written by --screenshot at given
// times, counted in the dump's "render" section; and the letterbox through
// which a resized window shows the frame and maps touches back.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Window.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/GlTestContext.h"

using namespace eng;
namespace fs = std::filesystem;
using rendertest::Near;

namespace {

// A disc of `d` texels with a soft one-texel rim, white.
void WriteDisc(const fs::path& file, int d) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, d, d, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < d; ++y)
        for (int x = 0; x < d; ++x) {
            const float dx = float(x) + 0.5f - float(d) / 2, dy = float(y) + 0.5f - float(d) / 2;
            const float a = std::clamp(float(d) / 2 - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 255);
        }
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// A scene of sprites from PNG files: a background, overlapping discs in
// sort order, a mask that cuts a hole in one layer and shows another, and a
// disc that moves right at 3 units per second (a mover component is not
// needed: its position is set by the scene, and the second shot is of the
// same scene later in time).
constexpr const char* kScene = R"({
  "objects": [
    { "name": "Main Camera", "tag": "MainCamera", "transform": { "position": [0, 0, -10] },
      "components": [ { "type": "Camera", "fields": { "backgroundColor": "#2E86DE" } } ] },
    { "name": "Sand", "transform": { "position": [0, -5, 0], "scale": [10, 5, 1] },
      "components": [ { "type": "SpriteRenderer", "fields": { "sprite": "art/disc.png", "color": "#F6D860", "sortingOrder": -7 } } ] },
    { "name": "Sun", "transform": { "position": [-2, 4, 0], "scale": [3, 3, 1] },
      "components": [ { "type": "SpriteRenderer", "fields": { "sprite": "art/disc.png", "color": "#FF9F1C", "sortingOrder": 2 } } ] },
    { "name": "Cloud", "transform": { "position": [-1, 4, 0], "scale": [2, 2, 1] },
      "components": [ { "type": "SpriteRenderer", "fields": { "sprite": "art/disc.png", "color": [1, 1, 1, 0.5], "sortingOrder": 5 } } ] },
    { "name": "Card", "transform": { "position": [2, -1, 0], "scale": [4, 4, 1] },
      "components": [ { "type": "SpriteRenderer", "fields": { "sprite": "art/disc.png", "color": "#6BCB77", "maskInteraction": "VisibleOutsideMask" } } ] },
    { "name": "Inside", "transform": { "position": [2, -1, 0], "scale": [4, 4, 1] },
      "components": [ { "type": "SpriteRenderer", "fields": { "sprite": "art/disc.png", "color": "#C1121F", "maskInteraction": "VisibleInsideMask", "sortingOrder": 1 } } ] },
    { "name": "Hole", "transform": { "position": [2, -1, 0], "scale": [1.5, 1.5, 1] },
      "components": [ { "type": "SpriteMask", "fields": { "sprite": "art/disc.png" } } ] }
  ]
})";

struct Fixture {
    testkit::TempDir dir{"pp-shot"};
    Fixture() {
        fs::create_directories(dir / "assets/art");
        fs::create_directories(dir / "assets/scenes");
        WriteDisc(dir / "assets/art/disc.png", 128);
        std::ofstream(dir / "assets/scenes/start.json") << kScene;
    }
    // A headless run of the fixture's assets; what it printed is kept for Output().
    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--assets", (dir / "assets").string(), "--data-dir", (dir / "data").string()});
        last = proctest::RunProcess(PP_RUNNER_PATH, args, dir, {"SDL_VIDEODRIVER=offscreen"});
        return last.status;
    }
    std::string Output() const { return last.out + last.err; }
    proctest::ProcessResult last;
};

// The texel at logical screen pixel (x, y), origin bottom-left, of a PNG.
struct Image {
    SDL_Surface* s = nullptr;
    explicit Image(const fs::path& p) {
        if (SDL_Surface* raw = IMG_Load(p.c_str())) {
            s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(raw);
        }
    }
    ~Image() { SDL_FreeSurface(s); }
    Color32 At(Vec2 world) const {
        const int x = int(world.x * 100 + 540), y = int(world.y * 100 + 960);
        const auto* p = static_cast<const uint8_t*>(s->pixels) + (s->h - 1 - y) * s->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
};

}  // namespace

TEST(RenderScreenshot, HeadlessRunWritesWhatThePlayerSeesAndCountsTheFrame) {
    Fixture fx;
    const fs::path a = fx.dir / "first.png", b = fx.dir / "last.png", dump = fx.dir / "dump.json";
    ASSERT_EQ(fx.Run({"--frames", "30", "--screenshot", a.string(), "--at", "0.25", "--screenshot", b.string(),
                      "--dump", dump.string()}),
              0)
        << fx.Output();

    for (const fs::path& p : {a, b}) {
        Image img(p);
        ASSERT_NE(img.s, nullptr) << p;
        EXPECT_EQ(img.s->w, 1080);
        EXPECT_EQ(img.s->h, 1920);
        EXPECT_TRUE(Near(img.At({-4.5f, 7}), {0x2E, 0x86, 0xDE, 255}));  // background colour
        EXPECT_TRUE(Near(img.At({-3, 4}), {0xFF, 0x9F, 0x1C, 255}));     // sun
        EXPECT_TRUE(Near(img.At({-1, 4}), {255, 0xCF, 0x8E, 255}, 4));   // half-white cloud over the sun
        EXPECT_TRUE(Near(img.At({0.5f, -1}), {0x6B, 0xCB, 0x77, 255}));  // card outside the hole
        EXPECT_TRUE(Near(img.At({2, -1}), {0xC1, 0x12, 0x1F, 255}));     // the inside layer shows in the hole
        EXPECT_TRUE(Near(img.At({0, -6}), {0xF6, 0xD8, 0x60, 255}));     // sand at order -7, under everything
    }

    std::ifstream f(dump);
    const auto doc = nlohmann::json::parse(f);
    ASSERT_TRUE(doc.contains("render")) << doc.dump();
    const auto& r = doc["render"];
    EXPECT_EQ(r["renderers"], 6);
    EXPECT_EQ(r["drawCalls"], 5);  // the mask; sand..card (one texture, no mask); inside; sun..cloud
    EXPECT_GE(r["framesDrawn"].get<int>(), 2);
    EXPECT_LE(r["framesDrawn"].get<int>(), 3) << "headless frames are drawn only for pictures";
}

TEST(RenderScreenshot, BadRequestsFailWithAClearMessage) {
    Fixture fx;
    struct Case { std::vector<std::string> args; int status; std::string message; };
    const Case cases[] = {
        {{"--frames", "5", "--at", "1"}, 2, "--at"},
        {{"--frames", "5", "--screenshot", "x.png", "--at", "2"}, 1, "after the end of the run"},
        {{"--frames", "2", "--screenshot", (fx.dir / "no/such/dir/x.png").string()}, 1, "no/such/dir/x.png"},
    };
    for (const Case& c : cases) {
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(fx.Run(c.args), c.status) << shown << "\n" << fx.Output();
        EXPECT_NE(fx.Output().find(c.message), std::string::npos) << shown << "\n" << fx.Output();
    }
    // A broken PNG named by the scene stops the load with the file's name.
    std::ofstream(fx.dir / "assets/art/disc.png") << "not an image";
    EXPECT_EQ(fx.Run({"--frames", "1"}), 3);
    EXPECT_NE(fx.Output().find("art/disc.png"), std::string::npos) << fx.Output();
}

TEST(RenderScreenshot, LetterboxedWindowShowsTheFrameWhereTouchesMapTo) {
    std::string error;
    SDL_Window* shared = rendertest::SharedGlWindow(error);
    ASSERT_NE(shared, nullptr) << error;
    SDL_GLContext ctx = SDL_GL_GetCurrentContext();
    // A square window: bars left and right of the portrait frame.
    SDL_Window* square = SDL_CreateWindow("square", 0, 0, 1000, 1000, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(square, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_GL_MakeCurrent(square, ctx), 0) << SDL_GetError();
    {
        World world;
        auto render = RenderSystem::Create(world, error);
        ASSERT_TRUE(render) << error;
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>()->backgroundColor = Color::black();
        auto tex = std::make_shared<Texture2D>(1, 1, false);
        tex->SetPixel32(0, 0, {255, 255, 255, 255});
        tex->Apply();
        GameObject* target = world.CreateGameObject("target");
        target->transform().setPosition({3, 5, 0});
        target->transform().setLocalScale({0.5f, 0.5f, 1});
        auto* sr = target->AddComponent<SpriteRenderer>();
        sr->setSprite(Sprite::Create(tex, {0, 0, 1, 1}, {0.5f, 0.5f}, 1));
        sr->setColor(Color::red());
        render->RenderFrame();
        render->Present(1000, 1000);

        // Where the red square landed in the window (window rows from the top).
        const std::vector<Color32> win = rendertest::ReadWindowPixels(1000, 1000);
        double sx = 0, sy = 0;
        int n = 0, barsLit = 0;
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x) {
                const Color32 c = win[std::size_t(y) * 1000 + std::size_t(x)];
                if (c.r > 200 && c.g < 50) { sx += x + 0.5; sy += (999 - y) + 0.5; ++n; }
                if ((x < 200 || x >= 800) && (c.r | c.g | c.b)) ++barsLit;
            }
        ASSERT_GT(n, 0) << "the sprite is not in the window";
        EXPECT_EQ(barsLit, 0) << "the bars beside the frame stay black";

        // A click there maps back to the sprite's world position.
        SdlInput input(square);
        input.SetWindowToScreen([square](Vec2 p) { return app::Window::WindowToScreen(square, p); });
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(std::lround(sx / n));
        e.button.y = int(std::lround(sy / n));
        InputSystem::instance().Reset();
        ASSERT_TRUE(input.HandleEvent(e));
        InputSystem::instance().Sample(1.f / 60);
        ASSERT_EQ(Input::touchCount(), 1);
        const Vec3 world3 = Camera::main()->ScreenToWorldPoint(Vec3(Input::GetTouch(0).position));
        EXPECT_NEAR(world3.x, 3, 0.05);  // one window pixel is about 0.034 units here
        EXPECT_NEAR(world3.y, 5, 0.05);
        InputSystem::instance().Reset();
    }
    SDL_GL_MakeCurrent(shared, ctx);
    SDL_DestroyWindow(square);
}
