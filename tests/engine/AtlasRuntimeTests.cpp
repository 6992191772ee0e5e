// Baked atlases at run time: sprites by name through the Sprite loader, the
// baked rectangles and pivots read back, the project's own atlases, and
// malformed metadata refused with the file and the field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/Asset.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteAtlas.h"
#include "support/Files.h"
#include "support/ScopedGlobals.h"
#include "tools/atlasbake/AtlasBaker.h"

namespace fs = std::filesystem;
using namespace eng;

namespace {

// Works for any size, not just squares. The first rect gives no x or y, which SVG takes as 0, and
// the halves meet at h / 2: a 40x30 picture changes colour after 15 rows.
std::string Square(int w, int h, const char* top, const char* bottom) {
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\">"
      << "<rect width=\"" << w << "\" height=\"" << h / 2 << "\" fill=\"" << top << "\"/>"
      << "<rect y=\"" << h / 2 << "\" width=\"" << w << "\" height=\"" << h - h / 2 << "\" fill=\"" << bottom << "\"/></svg>";
    return s.str();
}

// Swaps the asset root for a test and puts everything back afterwards.
class AtlasRuntimeTest : public testing::Test {
protected:
    // The fixture's members are constructed before SetUp runs, so the savers already hold the old
    // roots and resolver when these lines replace them.
    void SetUp() override {
        Assets::setRoot((dir_ / "assets").string());
        Assets::setBakedRoot("");
        SpriteAtlas::InstallResolver();
    }
    // The sources go into a folder named after the atlas, since the bake takes its name from
    // there, and the result goes under assets/atlases, where the Sprite loader looks. A failed
    // bake is recorded but still returns r, because gtest's ASSERT macros need a void function.
    atlasbake::BakeResult Bake(const std::string& atlas, const std::vector<std::pair<std::string, std::string>>& files) {
        fs::path src = dir_ / "art" / atlas;
        fs::create_directories(src);
        for (const auto& [name, text] : files) std::ofstream(src / name) << text;
        atlasbake::BakeResult r;
        std::string err;
        EXPECT_TRUE(atlasbake::BakeAtlas(src, dir_ / "assets" / "atlases", r, err)) << err;
        return r;
    }

    // Members are destroyed in reverse order, so this folder goes last, after the roots have
    // stopped pointing into it.
    testkit::TempDir dir_{"pp-atlasrt"};
    // Put back after the test, in this order: the resolver, then the roots.
    testkit::ScopedAssetRoots roots_;
    testkit::ScopedSpriteResolver resolver_;
};

}  // namespace

TEST_F(AtlasRuntimeTest, SpritesByNameMatchTheBakeTexelForTexel) {
    auto baked = Bake("items", {{"flag.svg", Square(40, 30, "#FF0000", "#0000FF")},
                                {"cup.svg", Square(20, 50, "#00FF00", "#FFFFFF")},
                                {"atlas.json", R"({"sprites": {"cup": {"pivot": [0.5, 0], "pixelsPerUnit": 50}}})"}});
    ASSERT_EQ(baked.sprites.size(), 2u);
    std::string err;
    // The expected numbers come from the bake result itself, so a value lost or flipped between
    // baker, metadata file and loader shows up here.
    for (const auto& b : baked.sprites) {
        SCOPED_TRACE(b.name);
        auto s = Assets::Load<Sprite>("items/" + b.name, err);
        ASSERT_TRUE(s) << err;
        EXPECT_EQ(s->rect(), (Rect{float(b.x), float(b.y), float(b.width), float(b.height)}));
        EXPECT_EQ(s->pivotNormalized(), (Vec2{b.pivotX, b.pivotY}));
        EXPECT_FLOAT_EQ(s->pixelsPerUnit(), b.pixelsPerUnit);
        EXPECT_EQ(s->assetName, "items/" + b.name);
    }
    auto flag = Assets::Load<Sprite>("items/flag", err);
    auto cup = Assets::Load<Sprite>("items/cup", err);
    ASSERT_TRUE(flag && cup);
    // One page texture shared by both, read with (0,0) at the bottom-left:
    // the picture's upper half lies at the top of the rectangle.
    EXPECT_EQ(flag->texture(), cup->texture());
    const Rect r = flag->rect();
    // yMax is the exclusive upper edge, so yMax - 2 is the second row from the top. The flag is 30
    // high, with rows 0 to 14 blue and 15 to 29 red counted from the bottom; the two samples hit
    // rows 28 and 1.
    EXPECT_EQ(flag->texture()->GetPixel32(int(r.x) + 2, int(r.yMax()) - 2), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(flag->texture()->GetPixel32(int(r.x) + 2, int(r.y) + 1), (Color32{0, 0, 255, 255}));
    // A bottom pivot at 50 texels per unit: 0.4 x 1 units standing on the origin.
    EXPECT_EQ(cup->bounds().center, (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(cup->bounds().extents, (Vec3{0.2f, 0.5f, 0}));
    // Loading again gives the cached sprite.
    EXPECT_EQ(Assets::Load<Sprite>("items/cup", err), cup);
}

TEST_F(AtlasRuntimeTest, UnknownNamesSayWhatIsMissing) {
    Bake("items", {{"flag.svg", Square(8, 8, "#FF0000", "#0000FF")}});
    struct Case {
        const char* name;
        const char* expected;
    };
    // The names fail at different stages: a known atlas without that sprite, an atlas without
    // metadata, no slash at all, and nothing after the slash. The last two get a hint on how to
    // write a name.
    const Case cases[] = {
        {"items/flog", "sprite 'items/flog': atlas 'items' has no sprite 'flog'"},
        {"toys/flag", "atlas 'toys' not found (atlases/toys.json is not in the assets"},
        {"flag", "write atlas/sprite"},
        {"items/", "write atlas/sprite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_FALSE(Assets::Load<Sprite>(c.name, err));
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
    }
}

TEST_F(AtlasRuntimeTest, MalformedMetadataNamesTheFileAndField) {
    auto page = std::make_shared<Texture2D>(64, 32);
    // Lets Parse run without page files on disk. It knows one page; for other names it returns
    // null with its own message, which Parse is expected to pass on behind the page's index.
    auto loader = [&](const std::string& file, std::string& err) -> std::shared_ptr<Texture2D> {
        if (file == "a_0.png") return page;
        err = "page '" + file + "' missing";
        return nullptr;
    };
    auto doc = [](const std::string& sprites, const std::string& pages = R"([{"file": "a_0.png", "size": [64, 32]}])") {
        return R"({"format": 1, "atlas": "a", "pages": )" + pages + R"(, "sprites": )" + sprites + "}";
    };
    const std::string ok = R"({"name": "s", "page": 0, "rect": [0, 0, 8, 8], "pivot": [0.5, 0.5], "pixelsPerUnit": 100})";
    std::string err;
    // The unbroken document has to load first; otherwise the cases below could fail because of the
    // wrapper and not because of the field they test.
    auto good = SpriteAtlas::Parse("atlases/a.json", doc("[" + ok + "]"), loader, err);
    ASSERT_TRUE(good) << err;
    EXPECT_EQ(good->spriteNames(), std::vector<std::string>{"s"});

    struct Case {
        const char* what;
        std::string text;
        const char* expected;
    };
    // Several bad values sit just past valid ones: x 60 plus width 8 is 68 on a 64 wide page, and
    // page 1 follows the only index, 0. A slash in a sprite's name would clash with the
    // atlas/sprite form used for loading.
    const std::vector<Case> cases = {
        {"not JSON", "{", "atlases/a.json: invalid JSON"},
        {"old format", R"({"format": 0, "atlas": "a", "pages": [], "sprites": []})", "'format': expected 1"},
        {"duplicate", doc("[" + ok + "," + ok + "]"), "sprites[1] ('s'): duplicate sprite name 's'"},
        {"outside", doc(R"([{"name": "s", "page": 0, "rect": [60, 0, 8, 8]}])"), "sprites[0] ('s'): 'rect': [60,0,8,8] is not inside its page (64x32)"},
        {"page index", doc(R"([{"name": "s", "page": 1, "rect": [0, 0, 8, 8]}])"), "'page': expected a page index below 1"},
        {"pivot", doc(R"([{"name": "s", "page": 0, "rect": [0, 0, 8, 8], "pivot": "middle"}])"), "'pivot': expected [x, y]"},
        {"ppu", doc(R"([{"name": "s", "page": 0, "rect": [0, 0, 8, 8], "pixelsPerUnit": 0}])"), "'pixelsPerUnit': expected a number greater than 0"},
        {"name", doc(R"([{"name": "a/b", "page": 0, "rect": [0, 0, 8, 8]}])"), "sprites[0]: 'name'"},
        {"escaping page", doc("[]", R"([{"file": "../../secret.png"}])"), "pages[0]: 'file': '../../secret.png' is not a plain file name"},
        {"missing page", doc("[]", R"([{"file": "a_1.png"}])"), "pages[0]: page 'a_1.png' missing"},
        {"stale size", doc("[]", R"([{"file": "a_0.png", "size": [128, 32]}])"), "'a_0.png' is 64x32, the metadata says [128,32]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A message left over from the case before could otherwise satisfy the checks.
        err.clear();
        EXPECT_FALSE(SpriteAtlas::Parse("atlases/a.json", c.text, loader, err));
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        // rfind with position 0 can match only at the start, so this tests that the message begins
        // with the file's path.
        EXPECT_EQ(err.rfind("atlases/a.json: ", 0), 0u) << err;
    }
}

TEST_F(AtlasRuntimeTest, TheProjectsOwnArtIsBakedAndResolves) {
    // The game's own asset folders: sources, and the build's baked files.
    Assets::setRoot(roots_.savedRoot());
    // SetUp pointed the asset root at the temporary folder, so both roots go back to their saved
    // values here. The resolver that SetUp installed stays in use.
    Assets::setBakedRoot(roots_.savedBakedRoot());
    const char* names[] = {"ui/button_green", "ui/panel", "ui/star", "ui/heart", "fx/dot", "fx/sparkle", "props/cup", "props/ball"};
    for (const char* n : names) {
        SCOPED_TRACE(n);
        std::string err;
        auto s = Assets::Load<Sprite>(n, err);
        ASSERT_TRUE(s) << err;
        EXPECT_GE(s->rect().width, 32);
        // Drawn, not blank: the texel at the sprite's centre is opaque
        // (the particle dot's centre included).
        const Vec2 c = s->rect().center();
        // The limit is 200, not 255, so a slightly translucent centre still passes.
        EXPECT_GT(s->texture()->GetPixel32(int(c.x), int(c.y)).a, 200);
    }
    std::string err;
    auto cup = Assets::Load<Sprite>("props/cup", err);
    ASSERT_TRUE(cup) << err;
    // A sprite without settings gets a pivot of 0.5, so 0.03 shows that the cup's own setting came
    // through the bake.
    EXPECT_NEAR(cup->pivotNormalized().y, 0.03f, 1e-6);
}
