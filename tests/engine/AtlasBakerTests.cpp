// The atlas baker: packing, page contents in the engine's texel convention,
// per-sprite settings, and the errors a broken art folder gives.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "tools/atlasbake/AtlasBaker.h"
#include "tools/atlasbake/AtlasPacker.h"
#include "tools/atlasbake/SvgCheck.h"

namespace fs = std::filesystem;
using namespace atlasbake;

namespace {

// A w x h picture: the upper half `top`, the lower half `bottom` (SVG y runs down).
std::string TwoToneSvg(int w, int h, const char* top, const char* bottom) {
    // The lower rect takes h - h / 2 rows, so the two halves cover the whole height for odd sizes
    // too: h = 5 gives 2 rows above and 3 below.
    std::ostringstream s;
    s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\">\n"
      << "  <rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h / 2 << "\" fill=\"" << top << "\"/>\n"
      << "  <rect x=\"0\" y=\"" << h / 2 << "\" width=\"" << w << "\" height=\"" << h - h / 2 << "\" fill=\"" << bottom
      << "\"/>\n</svg>\n";
    return s.str();
}

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
std::ostream& operator<<(std::ostream& o, Rgba c) {
    return o << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// A PNG read back with the engine's convention: texel (0,0) is bottom-left.
struct Page {
    int width = 0, height = 0;
    std::vector<Rgba> px;  // rows from the top, as stored
    // Flips y into the stored row: with height 64, y = 0 reads row 63. Nothing is range-checked,
    // so x and y must lie inside the page.
    Rgba at(int x, int y) const { return px[static_cast<std::size_t>(height - 1 - y) * width + x]; }
};

// An unreadable file records a failure but does not stop the test, and the caller gets a 0x0 page.
// The caller must therefore assert the size before it uses at().
Page ReadPng(const fs::path& p) {
    Page page;
    SDL_Surface* raw = IMG_Load(p.string().c_str());
    if (!raw) {
        ADD_FAILURE() << "cannot read " << p << ": " << IMG_GetError();
        return page;
    }
    // RGBA32 lays the bytes out as R, G, B, A on either endianness, so the loop can copy q[0] to
    // q[3] whatever format the PNG was loaded in. The conversion yields a new surface, so raw can
    // be freed at once.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    page.width = s->w;
    page.height = s->h;
    page.px.resize(static_cast<std::size_t>(s->w) * s->h);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Rows are stepped by pitch, not by w * 4, because SDL may pad the end of a row.
            const uint8_t* q = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            page.px[static_cast<std::size_t>(y) * s->w + x] = {q[0], q[1], q[2], q[3]};
        }
    SDL_FreeSurface(s);
    return page;
}

// v & (v - 1) clears the lowest set bit, which leaves 0 for a single-bit number: 64 & 63 is 0, but
// 100 & 99 is 96. The v > 0 test rules out 0, which would otherwise pass.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

class AtlasBakerTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder's name matters: a bake without an explicit name calls the atlas "items", and
        // the tests look for items.json and items_0.png.
        src_ = root_ / "art" / "items";
        out_ = root_ / "out";
        fs::create_directories(src_);
    }

    void Write(const std::string& name, const std::string& text) {
        std::ofstream(src_ / name, std::ios::binary) << text;
    }
    std::string ReadOut(const std::string& name) { return testkit::ReadFile(out_ / name); }

    testkit::TempDir root_{"pp-atlas"};
    fs::path src_, out_;
};

const Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};

}  // namespace

TEST(AtlasPacker, PlacementsStayInsideTheirPagesAndNeverOverlap) {
    struct Case {
        const char* what;
        std::vector<PackSize> rects;
        int maxPage;
        std::size_t pages;  // expected page count
    };
    std::vector<PackSize> many;
    // The sizes come from fixed arithmetic, so a failure repeats. Widths run from 8 to 97 and
    // heights from 8 to 77; i = 1 gives 45x61.
    for (int i = 0; i < 120; ++i) many.push_back({8 + (i * 37) % 90, 8 + (i * 53) % 70});
    std::vector<PackSize> squares(9, PackSize{60, 60});  // 4 fit on a 128 page
    // In the last case the 256x10 strip and the 250x250 square cannot share a 256 page, since 10 +
    // 250 is 260, so two pages are the least possible. The 6x240 piece just fits beside the
    // square: 250 + 6 = 256.
    const std::vector<Case> cases = {
        {"one", {{10, 10}}, 2048, 1},
        {"exactly a page", {{64, 64}}, 64, 1},
        {"mixed sizes", many, 2048, 1},
        {"overflow onto more pages", squares, 128, 3},
        {"a full-width strip and small ones", {{256, 10}, {5, 5}, {250, 250}, {6, 240}}, 256, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackResult r;
        std::string err;
        ASSERT_TRUE(PackRects(c.rects, c.maxPage, r, err)) << err;
        EXPECT_EQ(r.pages.size(), c.pages);
        ASSERT_EQ(r.placements.size(), c.rects.size());
        for (const PackSize& p : r.pages) {
            EXPECT_TRUE(IsPowerOfTwo(p.width) && IsPowerOfTwo(p.height)) << p.width << "x" << p.height;
            EXPECT_LE(p.width, c.maxPage);
            EXPECT_LE(p.height, c.maxPage);
        }
        for (std::size_t i = 0; i < c.rects.size(); ++i) {
            const PackPlacement& a = r.placements[i];
            ASSERT_GE(a.page, 0);
            ASSERT_LT(static_cast<std::size_t>(a.page), r.pages.size());
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + c.rects[i].width, r.pages[a.page].width);
            EXPECT_LE(a.y + c.rects[i].height, r.pages[a.page].height);
            for (std::size_t j = i + 1; j < c.rects.size(); ++j) {
                const PackPlacement& b = r.placements[j];
                if (a.page != b.page) continue;
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Touching edges are allowed: a 60 wide one at x = 0 and another at x
                // = 60 pass.
                bool apart = a.x + c.rects[i].width <= b.x || b.x + c.rects[j].width <= a.x ||
                             a.y + c.rects[i].height <= b.y || b.y + c.rects[j].height <= a.y;
                EXPECT_TRUE(apart) << "rectangles " << i << " and " << j << " overlap";
            }
        }
    }
}

TEST(AtlasPacker, ChoosesTheSmallestPageAndRefusesOversizedRects) {
    PackResult r;
    std::string err;
    // The squares make a 60x60 block with an area of 3600, more than 64x32 = 2048, so no smaller
    // power-of-two page will do. A 128x32 page has the same area as 64x64 and would take them in
    // one row, but the test wants the square page.
    std::vector<PackSize> four(4, PackSize{30, 30});
    ASSERT_TRUE(PackRects(four, 2048, r, err)) << err;
    ASSERT_EQ(r.pages.size(), 1u);
    EXPECT_EQ(r.pages[0].width, 64);
    EXPECT_EQ(r.pages[0].height, 64);

    // The error message counts rectangles from 0, so "rectangle 1" is the 300 wide one, past the
    // limit of 256.
    std::vector<PackSize> big = {{10, 10}, {300, 20}};
    EXPECT_FALSE(PackRects(big, 256, r, err));
    EXPECT_NE(err.find("rectangle 1"), std::string::npos) << err;
    // The squares themselves would fit a 100x100 page, so it is the page limit that gets refused
    // here.
    EXPECT_FALSE(PackRects(four, 100, r, err));  // not a power of two
}

TEST_F(AtlasBakerTest, PagesHoldEachSpriteAtItsRectBottomUpWithExtrudedEdges) {
    Write("a.svg", TwoToneSvg(40, 20, "#FF0000", "#0000FF"));
    Write("b.svg", TwoToneSvg(100, 60, "#00FF00", "#FFFFFF"));
    Write("c.svg", TwoToneSvg(16, 90, "#0000FF", "#FF0000"));
    Write("atlas.json", R"({"padding": 3, "extrude": 2})");
    BakeResult r;
    std::string err;
    ASSERT_TRUE(BakeAtlas(src_, out_, r, err)) << err;
    EXPECT_EQ(r.atlas, "items");
    ASSERT_EQ(r.pages.size(), 1u);
    ASSERT_EQ(r.sprites.size(), 3u);
    Page page = ReadPng(out_ / r.pages[0].file);
    ASSERT_EQ(page.width, r.pages[0].width);
    ASSERT_EQ(page.height, r.pages[0].height);

    struct Want {
        const char* name;
        int w, h;
        Rgba top, bottom;
    };
    // Results are expected in name order. Each sprite has different colours above and below, so a
    // picture stored upside down fails the texel checks.
    const Want wants[] = {{"a", 40, 20, kRed, kBlue}, {"b", 100, 60, kGreen, kWhite}, {"c", 16, 90, kBlue, kRed}};
    for (std::size_t i = 0; i < 3; ++i) {
        const BakedSprite& s = r.sprites[i];
        const Want& w = wants[i];
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.name, w.name);
        EXPECT_EQ(s.source, std::string(w.name) + ".svg");
        EXPECT_EQ(s.width, w.w);
        EXPECT_EQ(s.height, w.h);
        EXPECT_FLOAT_EQ(s.pivotX, 0.5f);
        EXPECT_FLOAT_EQ(s.pivotY, 0.5f);
        EXPECT_FLOAT_EQ(s.pixelsPerUnit, 100);
        // Rect plus the 2-texel extrusion inside the page.
        EXPECT_GE(s.x - 2, 0);
        EXPECT_GE(s.y - 2, 0);
        EXPECT_LE(s.x + s.width + 2, page.width);
        EXPECT_LE(s.y + s.height + 2, page.height);
        // Texel rows count from the bottom: the picture's upper half is at high y.
        EXPECT_EQ(page.at(s.x + 1, s.y + s.height - 1), w.top);
        EXPECT_EQ(page.at(s.x + s.width - 2, s.y), w.bottom);
        // Extrusion repeats the edge texels, corners included.
        EXPECT_EQ(page.at(s.x - 2, s.y + s.height + 1), w.top);
        EXPECT_EQ(page.at(s.x + s.width + 1, s.y - 2), w.bottom);
        EXPECT_EQ(page.at(s.x + s.width / 2, s.y - 1), w.bottom);
        // With 2 extruded texels on both sides and 3 of padding between, neighbours must be at
        // least 2 + 3 + 2 = 7 texels apart on one axis. A 40 wide sprite at x = 2 lets the next
        // one begin at x = 49 or later.
        for (std::size_t j = i + 1; j < 3; ++j) {
            const BakedSprite& o = r.sprites[j];
            // Extruded borders plus padding never touch another sprite's.
            bool apart = s.x + s.width + 2 + 3 <= o.x - 2 || o.x + o.width + 2 + 3 <= s.x - 2 ||
                         s.y + s.height + 2 + 3 <= o.y - 2 || o.y + o.height + 2 + 3 <= s.y - 2;
            EXPECT_TRUE(apart) << s.name << " and " << o.name;
        }
    }
}

TEST_F(AtlasBakerTest, SettingsScaleSpritesAndOverridePivotAndPixelsPerUnit) {
    Write("cup.svg", TwoToneSvg(50, 80, "#FF0000", "#0000FF"));
    Write("ball.svg", TwoToneSvg(30, 30, "#FF0000", "#0000FF"));
    // A sprite's own value replaces the atlas-wide one and is not multiplied with it: cup keeps
    // its 50x80 with scale 1, while ball has no entry and grows from 30 to 60.
    Write("atlas.json", R"({"pixelsPerUnit": 50, "scale": 2,
        "sprites": {"cup": {"pivot": [0.5, 0.03], "pixelsPerUnit": 200, "scale": 1}}})");
    BakeResult r;
    std::string err;
    ASSERT_TRUE(BakeAtlas(src_, out_, r, err)) << err;
    ASSERT_EQ(r.sprites.size(), 2u);
    // The order is by name, not by writing: cup.svg was created first, yet ball comes first.
    const BakedSprite& ball = r.sprites[0];
    const BakedSprite& cup = r.sprites[1];
    EXPECT_EQ(ball.width, 60);
    EXPECT_EQ(ball.height, 60);
    EXPECT_FLOAT_EQ(ball.pixelsPerUnit, 50);
    EXPECT_FLOAT_EQ(ball.pivotY, 0.5f);
    EXPECT_EQ(cup.width, 50);
    EXPECT_EQ(cup.height, 80);
    EXPECT_FLOAT_EQ(cup.pivotX, 0.5f);
    EXPECT_FLOAT_EQ(cup.pivotY, 0.03f);
    EXPECT_FLOAT_EQ(cup.pixelsPerUnit, 200);
    // The metadata file is what the runtime reads: the same numbers, pivots in shortest form.
    std::string meta = ReadOut("items.json");
    EXPECT_EQ(meta, MetadataJson(r));
    // The float 0.03 widened to a double would print as 0.029999999..., so this catches a writer
    // that does not shorten it.
    EXPECT_NE(meta.find("\"pivot\":[0.5,0.03]"), std::string::npos) << meta;
}

TEST_F(AtlasBakerTest, SpritesSpillOntoMorePagesAndStalePagesAreRemoved) {
    for (int i = 0; i < 6; ++i) Write("s" + std::to_string(i) + ".svg", TwoToneSvg(50, 50, "#FF0000", "#0000FF"));
    // A cell is 50 + 2 x 1 extruded + 2 of padding = 54 texels. Two cells take 108 of the 128 and
    // a third would need 162, so a page holds 2 x 2 and six sprites need a second page.
    Write("atlas.json", R"({"maxPageSize": 128, "padding": 2, "extrude": 1})");
    BakeResult r;
    std::string err;
    ASSERT_TRUE(BakeAtlas(src_, out_, r, err)) << err;
    ASSERT_EQ(r.pages.size(), 2u);  // four 54x54 cells per 128 page
    for (const BakedSprite& s : r.sprites) {
        const BakedPage& p = r.pages[static_cast<std::size_t>(s.page)];
        EXPECT_LE(s.x + s.width, p.width);
        EXPECT_LE(s.y + s.height, p.height);
    }
    EXPECT_TRUE(fs::exists(out_ / "items_1.png"));

    for (int i = 2; i < 6; ++i) fs::remove(src_ / ("s" + std::to_string(i) + ".svg"));
    // The same r goes in again while it still holds two pages, so the bake has to replace the
    // earlier result, not add to it.
    ASSERT_TRUE(BakeAtlas(src_, out_, r, err)) << err;
    EXPECT_EQ(r.pages.size(), 1u);
    EXPECT_TRUE(fs::exists(out_ / "items_0.png"));
    EXPECT_FALSE(fs::exists(out_ / "items_1.png"));
}

TEST_F(AtlasBakerTest, BrokenSourcesFailNamingTheFileAndKeepThePreviousBake) {
    Write("good.svg", TwoToneSvg(20, 20, "#FF0000", "#0000FF"));
    BakeResult r;
    std::string err;
    ASSERT_TRUE(BakeAtlas(src_, out_, r, err)) << err;
    const std::string before = ReadOut("items.json");

    struct Case {
        const char* file;
        std::string text;
        const char* expected;  // part of the error line
    };
    // Each entry adds one fault to a folder that bakes well without it. The expected texts fix
    // some rules: lines count from 1, sprite names clash even when only their case differs (Good
    // against good), settings need a matching source, and a stray file such as notes.txt is an
    // error instead of being skipped.
    const std::vector<Case> cases = {
        {"cut.svg", "<svg width=\"10\" height=\"10\"><rect width=\"5\" height=\"5\"", "cut.svg: line 1: unterminated"},
        {"open.svg", "<svg width=\"10\" height=\"10\">\n<g>\n<rect width=\"5\" height=\"5\"/>\n</svg>", "line 4: </svg> closes <g>"},
        {"notsvg.svg", "hello", "notsvg.svg: line 1: text outside the root element"},
        {"html.svg", "<html></html>", "root element is <html>"},
        {"text.svg", "<svg width=\"10\" height=\"10\"><text>Hi</text></svg>", "<text> is not drawn"},
        {"units.svg", "<svg width=\"10mm\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>", "width \"10mm\" is not a length"},
        {"nosize.svg", "<svg><rect width=\"5\" height=\"5\"/></svg>", "no width and no viewBox"},
        {"empty.svg", "<svg width=\"10\" height=\"10\"></svg>", "empty.svg: draws nothing"},
        {"quote.svg", "<svg width=10 height=\"10\"></svg>", "value of 'width' is not quoted"},
        {"huge.svg", "<svg width=\"4000\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>", "huge.svg: size 4000x10"},
        {"Good.svg", TwoToneSvg(20, 20, "#FF0000", "#0000FF"), "duplicate sprite name 'good'"},
        {"bad name.svg", TwoToneSvg(20, 20, "#FF0000", "#0000FF"), "bad name.svg: sprite names use"},
        {"atlas.json", R"({"pading": 2})", "atlas.json: unknown key 'pading'"},
        {"atlas.json", R"({"sprites": {"good": {"pivot": [0.5]}}})", "sprite 'good': 'pivot': expected [x, y]"},
        {"atlas.json", R"({"sprites": {"ghost": {"pivot": [0.5, 0.5]}}})", "sprite 'ghost' has settings but no ghost.svg"},
        {"atlas.json", R"({"maxPageSize": 100})", "'maxPageSize': must be a power of two"},
        {"atlas.json", R"({"scale": 1,})", "atlas.json: invalid JSON"},
        {"notes.txt", "remember", "notes.txt: not an SVG source"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        EXPECT_FALSE(BakeAtlas(src_, out_, r, err));
        EXPECT_NE(err.find(c.expected), std::string::npos) << err;
        // Checked apart from the expected text because some of those texts, such as the one for
        // 'maxPageSize', do not contain the file name.
        EXPECT_NE(err.find(c.file), std::string::npos) << err;
        EXPECT_EQ(ReadOut("items.json"), before);
        // Leaves good.svg alone in the folder again, so the next case meets its own fault and not
        // this one.
        fs::remove(src_ / c.file);
    }
    // Every fault of a folder is reported at once.
    Write("a.svg", "<svg>");
    Write("b.svg", "<svg>");
    EXPECT_FALSE(BakeAtlas(src_, out_, r, err));
    EXPECT_NE(err.find("a.svg"), std::string::npos) << err;
    EXPECT_NE(err.find("b.svg"), std::string::npos) << err;
}

TEST_F(AtlasBakerTest, SpriteTooLargeForThePageWithItsBorderIsNamed) {
    // The sprite fits a 64 page by itself, and with one extruded texel on each side it would fill
    // it exactly. The 2 texels of padding bring the cell to 66, so the border is what makes it
    // fail.
    Write("wide.svg", TwoToneSvg(62, 10, "#FF0000", "#0000FF"));
    Write("atlas.json", R"({"maxPageSize": 64, "padding": 2, "extrude": 1})");
    BakeResult r;
    std::string err;
    EXPECT_FALSE(BakeAtlas(src_, out_, r, err));
    EXPECT_NE(err.find("wide.svg: with padding and extrusion it does not fit a 64 page"), std::string::npos) << err;
}

TEST(SvgCheck, ReadsTheSizeFromWidthHeightOrViewBox) {
    struct Case {
        const char* svg;
        float w, h;
    };
    // Width and height are found separately: the last case takes 10 from the attribute and 32 from
    // the viewBox. A px suffix is accepted, and viewBox numbers may be split by commas or spaces.
    // The first root has no shapes and still passes, so CheckSvg does not fail on an empty
    // drawing.
    const Case cases[] = {
        {"<svg width=\"120\" height=\"80px\"/>", 120, 80},
        {"<?xml version=\"1.0\"?>\n<!-- art -->\n<svg viewBox=\"0 0 64,32\"></svg>", 64, 32},
        {"<svg width=\"10\" viewBox=\"0 0 64 32\"><![CDATA[x]]><inkscape:thing a='1'/></svg>", 10, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.svg);
        SvgInfo info;
        std::string err;
        ASSERT_TRUE(CheckSvg(c.svg, info, err)) << err;
        EXPECT_FLOAT_EQ(info.width, c.w);
        EXPECT_FLOAT_EQ(info.height, c.h);
    }
}

// A level's art folder (assets/levels/<level>/art/) is baked under the
// level's name, not the folder's; the name follows the folder-name rules.
TEST_F(AtlasBakerTest, AGivenAtlasNameReplacesTheFolderName) {
    Write("cup.svg", TwoToneSvg(20, 20, "#FF0000", "#0000FF"));
    BakeResult r;
    std::string err;
    ASSERT_TRUE(BakeAtlas(src_, out_, r, err, "shell_game")) << err;
    EXPECT_EQ(r.atlas, "shell_game");
    EXPECT_TRUE(fs::exists(out_ / "shell_game.json"));
    EXPECT_TRUE(fs::exists(out_ / "shell_game_0.png"));
    // The output folder is new for this test, so an items.json here could only come from the bake
    // above ignoring the given name.
    EXPECT_FALSE(fs::exists(out_ / "items.json"));
    EXPECT_FALSE(BakeAtlas(src_, out_, r, err, "shell game"));
    EXPECT_NE(err.find("atlas names use letters, digits, '_' and '-' only ('shell game')"), std::string::npos) << err;
}
