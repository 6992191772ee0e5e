// `--render-thumbnail`: the level menu's 256 x 256 picture of a template,
// rendered by the real binary; and the pictures the build made for every
// level template of the project.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/Math.h"
#include "support/ChildProcess.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using eng::Color32;

namespace {

// Runs the game binary as a child process to render level templates to PNG files, then decodes and
// samples the results. The first two tests use a small fixture asset tree and a temporary
// directory: one checks layout and repeatability, the other that bad command lines fail with the
// right status and message. The last test starts no process and only reads the pictures already
// baked for the project's own levels. ReadPng feeds both picture checks, and a count of distinct
// colours serves as the test for a blank image.
const fs::path kThumbAssets = fs::path(PP_TEST_FIXTURES) / "game" / "thumbs";

struct Png {
    int width = 0, height = 0;
    std::vector<Color32> texels;  // top row first, as the file keeps them
    // No bounds check: x and rowFromTop must lie inside the picture. The cast makes the index
    // arithmetic run in size_t.
    Color32 at(int x, int rowFromTop) const { return texels[std::size_t(rowFromTop) * width + x]; }
};

// Returns false if the file can't be loaded or converted, leaving `png` as it was; IMG_GetError
// then helps explain a load failure.
bool ReadPng(const fs::path& file, Png& png) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return false;
    // RGBA32 means bytes in the order r, g, b, a on any machine, whatever format the file uses,
    // which lets the rows be copied straight into Color32.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the null check, so a failed conversion does not leak the loaded surface.
    SDL_FreeSurface(loaded);
    if (!s) return false;
    png.width = s->w;
    png.height = s->h;
    png.texels.resize(std::size_t(s->w) * s->h);
    // Copied row by row because a surface's pitch may be larger than width times 4; one big copy
    // would then shear the picture.
    for (int row = 0; row < s->h; ++row)
        std::memcpy(png.texels.data() + std::size_t(row) * s->w, static_cast<const uint8_t*>(s->pixels) + row * s->pitch,
                    std::size_t(s->w) * 4);
    SDL_FreeSurface(s);
    return true;
}

class Thumbnail : public ::testing::Test {
protected:
    // `level` is relative to the fixture assets passed as --assets. The fixed seed and frame count
    // keep two runs comparable, and the data directory lies in the test's own folder, so no saved
    // state from elsewhere gets in.
    proctest::ProcessResult Render(const std::string& level, const fs::path& out) {
        return proctest::RunProcess(PP_RUNNER_PATH,
                                    {"--headless", "--frames", "2", "--seed", "1", "--assets", kThumbAssets.string(),
                                     "--data-dir", (dir_ / "data").string(), "--render-thumbnail", level, "--out",
                                     out.string()},
                                    dir_);
    }
    testkit::TempDir dir_{"pp-thumb"};
};

TEST_F(Thumbnail, RendersTheTemplateCentredAndTheSameEveryRun) {
    const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
    auto r = Render("levels/probe.json", a);
    ASSERT_EQ(r.status, 0) << r.err;
    r = Render("levels/probe.json", b);
    ASSERT_EQ(r.status, 0) << r.err;

    Png png;
    ASSERT_TRUE(ReadPng(a, png)) << IMG_GetError();
    EXPECT_EQ(png.width, 256);
    EXPECT_EQ(png.height, 256);
    // The camera's background fills the corners; the star (3 units wide at
    // the origin) is in the middle; the heart at (-3.5, -3.5) lies in the
    // lower left quarter of the 10.8-unit square.
    const Color32 background = png.at(255, 0);
    EXPECT_EQ(png.at(0, 0), background);
    EXPECT_NE(png.at(128, 128), background);
    // World to pixel: x -3.5 is 1.9 units from the left edge, and 1.9 / 10.8 * 256 gives column
    // 45. Rows count downwards, so y is measured from the top edge at 5.4: 8.9 units give row 210.
    const int heartX = int((-3.5 + 5.4) / 10.8 * 256), heartRow = int((5.4 + 3.5) / 10.8 * 256);
    EXPECT_NE(png.at(heartX, heartRow), background);
    EXPECT_NE(png.at(heartX, heartRow), png.at(128, 128));
    // The panel above the square (y 8) is cut away: the top rows are background.
    for (int x = 0; x < 256; x += 16) EXPECT_EQ(png.at(x, 2), background) << "x " << x;
    std::set<uint32_t> colours;
    // Packs red, green and blue into one key and leaves alpha out, so texels differing only in
    // transparency count as one colour.
    for (const Color32& c : png.texels) colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    EXPECT_GT(colours.size(), 20u);

    // Compares the files byte for byte, so a change in the encoding would fail as well as a
    // changed texel.
    EXPECT_EQ(testkit::ReadFile(a), testkit::ReadFile(b)) << "two renders of one template differ";
}

TEST_F(Thumbnail, BadRequestsEndWithAMessageAndNoFile) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::string out = (dir_ / "x.png").string();
    // In this table status 1 goes with a template that can't be used and status 2 with options
    // that are missing or don't fit together.
    const Case cases[] = {
        {"missing template", {"--render-thumbnail", "levels/none.json", "--out", out}, 1, "levels/none.json"},
        {"broken template", {"--render-thumbnail", "levels/broken.json", "--out", out}, 1, "NoSuchComponent"},
        {"outside the assets", {"--render-thumbnail", "../../x.json", "--out", out}, 1, "not a path inside"},
        {"no --out", {"--render-thumbnail", "levels/probe.json"}, 2, "--out"},
        {"--out alone", {"--out", out}, 2, "--render-thumbnail"},
        {"with a scene", {"--render-thumbnail", "levels/probe.json", "--out", out, "--scene", "x.json"}, 2, "--scene"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--frames", "2", "--assets", kThumbAssets.string(), "--data-dir",
                                          (dir_ / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = proctest::RunProcess(PP_RUNNER_PATH, args, dir_);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        // All cases share one output path, so a file written by one would also fail those after
        // it.
        EXPECT_FALSE(fs::exists(out)) << c.what;
    }
}

TEST(Thumbnails, TheBuildMadeOneForEveryLevelTemplate) {
    const fs::path levels = fs::path(PP_SOURCE_ASSETS_DIR) / "levels";
    // Iterating over a missing directory would throw, so this has to come first.
    if (!fs::is_directory(levels)) GTEST_SKIP() << "no level templates in assets/levels yet";
    int seen = 0;
    for (const auto& e : fs::directory_iterator(levels)) {
        // Passes over plain files and folders that hold no template; only real levels are counted
        // in `seen`.
        if (!fs::exists(e.path() / "template.json")) continue;
        ++seen;
        // Found by the level's name: assets/levels/<level>/ -> thumbs/<level>.png.
        const fs::path thumb = fs::path(PP_BAKED_ASSETS_DIR) / "thumbs" / (e.path().filename().string() + ".png");
        Png png;
        // A missing or unreadable picture ends the test here, while a wrong size or too few
        // colours is reported and the loop goes on.
        ASSERT_TRUE(ReadPng(thumb, png)) << thumb << ": " << IMG_GetError();
        EXPECT_EQ(png.width, 256) << thumb;
        EXPECT_EQ(png.height, 256) << thumb;
        std::set<uint32_t> colours;
        for (const Color32& c : png.texels) colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        EXPECT_GT(colours.size(), 20u) << thumb << " looks blank";
    }
    // Without this, a levels folder with no templates would pass without having checked anything.
    if (seen == 0) GTEST_SKIP() << "no level templates in assets/levels yet";
}

}  // namespace
