// `--render-thumbnail levels/x.json --out FILE`: the level menu's picture of
// a level template, rendered by the game itself. The run loads no start
// scene; its world holds only a main camera (size 9.6 at (0, 0, -10)) and an
// active copy of the template at the origin. After two frames (so Start has
// run and the first layout is done) the frame is drawn, the 1080 x 1080
// square centred on world y 0 (screen rows 420..1500) is cut out and box-
// filtered down to 256 x 256, and written as PNG; the run then ends.
// The build makes one per template (cmake/Thumbnails.cmake).
#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>

#include "app/Runner.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/TemplateCache.h"
#include "engine/ui/Canvas.h"

namespace app {

namespace {

constexpr int kThumbSize = 256;
constexpr int kCropSize = eng::RenderSystem::kScreenWidth;  // the frame's width, square
constexpr int kCropBottom = (eng::RenderSystem::kScreenHeight - kCropSize) / 2;
constexpr int kCaptureFrame = 2;

struct ThumbnailState {
    std::string level;  // asset name of the template
    std::string out;
    std::string outPath;  // absolute
    bool written = false;
    std::string error;
    int hook = 0;
    int64_t frame = 0;
    eng::World* world = nullptr;
};

ThumbnailState& thumbnailState() {
    static ThumbnailState s;
    return s;
}

void Capture(ThumbnailState& s) {
    if (s.written || !s.error.empty()) return;
    eng::RenderSystem* rs = eng::RenderSystem::current();
    if (!rs) {
        s.error = "nothing is drawn in this run";
        return;
    }
    if (!rs->drawnThisFrame()) rs->RenderFrame();
    const std::vector<eng::Color32> frame = rs->ReadFrame();
    const auto square = eng::ImageFile::Crop(frame, eng::RenderSystem::kScreenWidth, eng::RenderSystem::kScreenHeight, 0,
                                             kCropBottom, kCropSize, kCropSize);
    const auto thumb = eng::ImageFile::BoxDownscale(square, kCropSize, kCropSize, kThumbSize, kThumbSize);
    std::string error;
    if (!eng::ImageFile::WritePng(s.outPath, kThumbSize, kThumbSize, thumb, error)) {
        s.error = error;
        return;
    }
    s.written = true;
    eng::Debug::Log("Thumbnail written: " + s.outPath + " (" + s.level + ")");
}

const bool kThumbnailsRegistered = [] {
    RunnerExtension ext;
    ext.name = "render-thumbnail";
    ext.order = 2;
    ext.addOptions = [](CLI::App& cli) {
        ThumbnailState& s = thumbnailState();
        s = {};
        auto* level = cli.add_option("--render-thumbnail", s.level,
                                     "Render the menu picture of level template FILE (an asset name, e.g. "
                                     "levels/x.json) and end the run")
                          ->type_name("FILE");
        auto* out = cli.add_option("--out", s.out, "Where --render-thumbnail writes its 256 x 256 PNG")->type_name("FILE");
        level->needs(out);
        out->needs(level);
        for (const char* other : {"--scene", "--script", "--screenshot"})
            if (CLI::Option* o = cli.get_option_no_throw(other)) level->excludes(o);
    };
    ext.replacesStartScene = [] { return !thumbnailState().level.empty(); };
    ext.start = [](eng::World& world, const RunOptions&, std::string& error) {
        ThumbnailState& s = thumbnailState();
        if (s.level.empty()) return true;
        if (!eng::RenderSystem::current()) {
            error = "--render-thumbnail needs OpenGL (the offscreen driver when headless), which this run does not have";
            return false;
        }
        s.outPath = std::filesystem::absolute(s.out).string();

        eng::GameObject* cameraObject = world.CreateGameObject("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->transform().setLocalPosition({0, 0, -10});
        auto* camera = cameraObject->AddComponent<eng::Camera>();
        camera->orthographicSize = 9.6f;

        std::string loadError;
        eng::GameObject* root = eng::TemplateCache::Get(world, s.level, loadError);
        if (!root) {
            error = "cannot load level template: " + loadError;
            return false;
        }
        // As the level menu opens a level: a copy at the origin whose canvases
        // (a level's own screen-space-camera UI) use the main camera.
        eng::GameObject* copy = world.Instantiate(*root, eng::Vec3{0, 0, 0}, eng::Quat{});
        for (eng::Canvas* canvas : copy->GetComponentsInChildren<eng::Canvas>(true)) canvas->worldCamera = camera;
        copy->SetActive(true);

        s.world = &world;
        s.frame = 0;
        // After the render system's own Render hook, so the frame is complete.
        s.hook = world.AddHook(eng::FramePhase::Render, [&s] {
            if (++s.frame != kCaptureFrame) return;
            Capture(s);
            eng::Application::Quit();
        }, 1000);
        return true;
    };
    ext.stop = [](eng::World& world, std::string& error) {
        ThumbnailState& s = thumbnailState();
        if (s.world != &world) return true;
        world.RemoveHook(s.hook);
        s.world = nullptr;
        Capture(s);  // a run shorter than the capture frame takes it at its end
        if (!s.written) {
            error = "thumbnail '" + s.outPath + "' not written: " + s.error;
            return false;
        }
        return true;
    };
    AddRunnerExtension(std::move(ext));
    return true;
}();

}  // namespace

}  // namespace app
