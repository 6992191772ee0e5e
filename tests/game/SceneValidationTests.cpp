// The game's scene files pass the project's validator, the layout rules the
// screens depend on are refused when broken, and the start scene's screens
// draw what a player should see (probed on headless screenshots).
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/scene/Validator.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class AssetsRoot {
public:
    explicit AssetsRoot(const std::string& dir) : old_(eng::Assets::root()) { eng::Assets::setRoot(dir); }
    ~AssetsRoot() { eng::Assets::setRoot(old_); }

private:
    std::string old_;
};

json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

void WriteJson(const fs::path& file, const json& doc) { std::ofstream(file) << doc.dump(1); }

std::string ErrorsOf(const fs::path& file) {
    std::string all;
    for (const eng::SceneError& e : eng::Validator::ValidateFile(file.string(), false)) all += e.what() + "\n";
    return all;
}

}  // namespace

TEST(GameScenes, TheStartSceneAndEveryTemplateAreValid) {
    AssetsRoot root(PP_SOURCE_ASSETS_DIR);
    const eng::ValidationReport report = eng::Validator::ValidateAssets();
    for (const eng::SceneError& e : report.errors) ADD_FAILURE() << e.what();
    EXPECT_NE(std::find(report.files.begin(), report.files.end(), "scenes/start.json"), report.files.end())
        << "the start scene was not among the validated files";
}

// Each row breaks one rule on a copy of a small, valid fixture; the class that
// owns the rule must refuse it naming its component and field. Rows whose
// owner has not written the check yet are listed as not enforced (skipped with
// the rule's name), so a missing check shows in every test run.
TEST(GameScenes, LayoutRulesAreRefusedOnABrokenCopy) {
    AssetsRoot root(PP_SOURCE_ASSETS_DIR);
    const fs::path fixture = PP_TEST_FIXTURES "/game/screens_small.json";
    ASSERT_EQ(ErrorsOf(fixture), "") << "the fixture itself must be valid";

    struct Row {
        const char* rule;
        const char* pointer;  // JSON pointer of the value to replace ("" + removeLast: drop that array entry)
        json value;
        bool remove;
        const char* component;
        const char* field;
        bool enforced;
    };
    const Row rows[] = {
        {"three scenes", "/objects/0/components/0/fields/scenes/3", nullptr, true, "SceneController", "scenes", true},
        {"two active pairs", "/objects/4/active", true, false, "SceneController", "scenes", true},
        {"effect outside the menu root", "/objects/0/components/0/fields/effect", json{{"ref", "playArea"}}, false,
         "SceneController", "effect", true},
        {"tile 3 bound to OpenLevel(2)",
         "/objects/7/children/0/children/0/children/0/children/2/components/1/fields/onClick/0/int", 2, false, "MenuManager",
         "levelButtons", true},
        {"dots differ from maxPage", "/objects/7/children/0/components/1/fields/maxPage", 2, false, "SwipeController",
         "maxPage", true},
        {"checkpoint z not 0", "/objects/2/children/1/transform/position", json::array({2.6, -3, 1}), false,
         "DragLoading", "checkPoints", true},
    };
    const testkit::TempDir dir("pp-screens-rules");
    const json good = ReadJson(fixture);
    std::vector<std::string> notEnforced;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        json broken = good;
        const json::json_pointer at(row.pointer);
        ASSERT_TRUE(broken.contains(at)) << row.pointer;
        if (row.remove)
            broken[at.parent_pointer()].erase(std::stoul(at.back()));
        else
            broken[at] = row.value;
        const fs::path copy = dir.path() / "broken.json";
        WriteJson(copy, broken);
        const std::string errors = ErrorsOf(copy);
        if (!row.enforced) {
            notEnforced.push_back(row.rule);
            continue;
        }
        EXPECT_NE(errors.find(std::string("component '") + row.component + "'"), std::string::npos) << errors;
        EXPECT_NE(errors.find(std::string("field '") + row.field), std::string::npos) << errors;
    }
    if (!notEnforced.empty()) {
        std::string list;
        for (const std::string& r : notEnforced) list += "\n  " + r;
        GTEST_SKIP() << "layout rules not enforced by their owners' validators yet:" << list;
    }
}

namespace {

// The start scene with one screen pair shown instead of the loading pair,
// written next to the test's data so the runner can draw it.
fs::path StartSceneShowing(const fs::path& dir, const std::vector<std::string>& show) {
    json scene = ReadJson(PP_SOURCE_ASSETS_DIR "/scenes/start.json");
    for (json& o : scene["objects"]) {
        const std::string name = o.value("name", "");
        if (name == "LoadingWorld" || name == "LoadingCanvas") o["active"] = false;
        if (std::find(show.begin(), show.end(), name) != show.end()) o["active"] = true;
    }
    const fs::path file = dir / "scene.json";
    WriteJson(file, scene);
    return file;
}

struct Shot {
    SDL_Surface* img = nullptr;
    ~Shot() { SDL_FreeSurface(img); }
    std::array<int, 3> at(int x, int yTop) const {
        const auto* p = static_cast<const uint8_t*>(img->pixels) + yTop * img->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
};

void TakeShot(const fs::path& scene, const fs::path& dir, double at, Shot& shot) {
    const fs::path png = dir / "shot.png";
    const proctest::ProcessResult run = proctest::RunProcess(
        PP_RUNNER_PATH,
        {"--headless", "--seconds", std::to_string(at + 0.1), "--scene", scene.string(), "--data-dir",
         (dir / "data").string(), "--screenshot", png.string(), "--at", std::to_string(at)},
        dir);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    SDL_Surface* raw = IMG_Load(png.string().c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    shot.img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(shot.img, nullptr);
    ASSERT_EQ(shot.img->w, 1080);
    ASSERT_EQ(shot.img->h, 1920);
}

}  // namespace

// Points are screen pixels from the top-left, read off the layout in
// docs/game-screens.md.
TEST(GameScenes, ScreensDrawTheirKeyControls) {
    struct Probe {
        const char* what;
        int x, y;
        bool (*ok)(std::array<int, 3>);
    };
    const auto green = [](std::array<int, 3> c) { return c[1] > c[0] + 40 && c[1] > c[2] + 40; };
    const auto white = [](std::array<int, 3> c) { return c[0] > 225 && c[1] > 225 && c[2] > 225; };
    const auto lightFrame = [](std::array<int, 3> c) { return c[0] > 200 && c[1] > 200 && c[2] > 200; };
    const struct {
        std::vector<std::string> show;
        std::vector<Probe> probes;
    } screens[] = {
        {{"LobbyWorld", "LobbyCanvas"}, {{"Play pill is green", 380, 1290, +green}, {"Play pill's right end", 760, 1290, +green}}},
        {{"GameplayOverlay", "WinScreen"}, {{"win card is white", 220, 1250, +white}, {"Next pill is green", 370, 940, +green}}},
        {{"MenuObject", "MenuCanvas"}, {{"level 1 tile face", 300, 560, +lightFrame}}},
    };
    const testkit::TempDir dir("pp-screens-shots");
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.show.back());
        Shot shot;
        TakeShot(StartSceneShowing(dir.path(), screen.show), dir.path(), 0.5, shot);
        if (!shot.img) continue;
        for (const Probe& p : screen.probes) {
            const auto c = shot.at(p.x, p.y);
            EXPECT_TRUE(p.ok(c)) << p.what << ": (" << c[0] << ", " << c[1] << ", " << c[2] << ") at " << p.x << ", " << p.y;
        }
    }
}
