// Fonts, the glyph atlas and text layout: advances, kerning, alignment, line
// breaks, wrapping, per-character geometry and pushing edited vertices back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextMesh.h"

using namespace eng;

namespace {

// The check is an EXPECT because gtest's fatal ASSERT macros only work in functions returning
// void. A failed load therefore still returns the null pointer, so each caller has to ASSERT_TRUE
// the result before using it.
std::shared_ptr<Font> LoadFont(const char* name) {
    std::string err;
    auto f = Font::Load(name, err);
    EXPECT_TRUE(f) << err;
    return f;
}

// Fields not set here keep their TextStyle defaults, so a test that needs spacing, wrapping or an
// outline changes the returned copy before handing it to the mesh.
TextStyle Style(std::shared_ptr<Font> font, float size, TextAlignment a = TextAlignment::TopLeft) {
    TextStyle s;
    s.font = std::move(font);
    s.fontSize = size;
    s.alignment = a;
    return s;
}

// The line is rebuilt from its index range, so trailing spaces and line breaks that belong to it
// are included. Each code point is narrowed to a char, which keeps ASCII intact but would mangle
// anything above it. The line number must be below lineCount.
std::string LineText(const TextInfo& info, int line) {
    std::string out;
    const TextLineInfo& li = info.lineInfo[static_cast<std::size_t>(line)];
    for (int i = li.firstCharacterIndex; i < li.firstCharacterIndex + li.characterCount; ++i)
        out += static_cast<char>(info.characterInfo[static_cast<std::size_t>(i)].character);
    return out;
}

// Corners 0 and 2 are diagonal opposites, so their midpoint is the centre even after the quad has
// been turned. The pointer must address the first of a quad's four corners.
Vec3 Centre(const Vec3* q) { return (q[0] + q[2]) * 0.5f; }

}  // namespace

TEST(Font, LoadErrorsNameTheFileAndWhatIsWrong) {
    LogCapture log;
    std::string err;
    EXPECT_FALSE(Font::Load("fonts/NoSuchFont.ttf", err));
    EXPECT_NE(err.find("fonts/NoSuchFont.ttf"), std::string::npos) << err;
    EXPECT_NE(err.find("not found"), std::string::npos) << err;

    // The message is cleared before each further attempt, so text left by an earlier failure
    // cannot satisfy the next search.
    err.clear();
    // A path that climbs out of the assets folder is refused with its own message, distinct from
    // the one for a missing file.
    EXPECT_FALSE(Font::Load("../outside.ttf", err));
    EXPECT_NE(err.find("not a path inside the assets folder"), std::string::npos) << err;

    for (const char* file : {"not-a-font.ttf", "empty.ttf"}) {
        err.clear();
        const std::string path = std::string(PP_TEST_FIXTURES) + "/text/" + file;
        EXPECT_FALSE(Font::FromFile(path, err));
        EXPECT_NE(err.find(path), std::string::npos) << err;
    }
    err.clear();
    EXPECT_FALSE(Font::FromFile(std::string(PP_TEST_FIXTURES) + "/text/not-a-font.ttf", err));
    EXPECT_NE(err.find("not a usable TrueType font"), std::string::npos) << err;

    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    // The sizes sit just outside the accepted range at both ends, plus one negative. The message
    // has to carry the number itself, for example "-3 px".
    for (int px : {0, -3, Font::kMaxPixelSize + 1}) {
        err.clear();
        EXPECT_EQ(font->Face(px, err), nullptr);
        EXPECT_NE(err.find(std::to_string(px) + " px"), std::string::npos) << err;
    }
}

TEST(Font, GameFontIsTheRoundedSansAndMissingGlyphsComeFromTheFallback) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->familyName(), "Quicksand");
    std::string err;
    FontFace* face = font->Face(40, err);
    ASSERT_TRUE(face) << err;
    // Provides answers for the font's own glyphs only, while GetGlyph still returns something
    // drawable with fromFallback set. Code that tests Provides alone would wrongly treat the star
    // as undrawable.
    EXPECT_FALSE(face->Provides(U'★'));
    const Glyph& star = face->GetGlyph(U'★');
    EXPECT_TRUE(star.fromFallback);
    EXPECT_TRUE(star.hasInk);
    EXPECT_GT(star.advance, 0);
    const Glyph& a = face->GetGlyph(U'a');
    EXPECT_FALSE(a.fromFallback);
    // A space has no bitmap but still moves the pen, so layout must use the advance even where
    // there is no ink to draw.
    EXPECT_FALSE(face->GetGlyph(U' ').hasInk);
    EXPECT_GT(face->GetGlyph(U' ').advance, 0);
}

TEST(GlyphAtlas, BitmapsArePaddedAndTheOutlineSurroundsTheFill) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    std::string err;
    FontFace* face = font->Face(48, err);
    ASSERT_TRUE(face) << err;
    const int outline = 3;
    for (char32_t c : {U'H', U'j', U'g', U'.'}) {
        const Glyph& g = face->GetGlyph(c, outline);
        ASSERT_TRUE(g.hasInk);
        ASSERT_EQ(g.outline, outline);
        // The outline grows the fill by its width on every side, about the same centre.
        EXPECT_NEAR(g.outlineBox.center().x, g.box.center().x, 0.51f) << static_cast<char>(c);
        EXPECT_NEAR(g.outlineBox.center().y, g.box.center().y, 0.51f) << static_cast<char>(c);
        // The outline adds its width on both sides: with 3 px, a box 20 wide should become 26. The
        // tolerance of about one pixel leaves room for rounding to whole pixels, and the centre
        // may shift by half of that.
        EXPECT_NEAR(g.outlineBox.width, g.box.width + 2 * outline, 1.01f);
        EXPECT_NEAR(g.outlineBox.height, g.box.height + 2 * outline, 1.01f);

        // The uv rectangle covers the bitmap exactly: ink touches each edge
        // row and column inside, and the texels just outside are empty.
        const GlyphAtlas& atlas = face->atlas();
        // The uv rectangle holds fractions of the page, with x and y the low corner and z and w
        // the high one. Multiplying by the page size and rounding gives whole texels again; x1 and
        // y1 are exclusive, so the last texel inside is at x1 - 1.
        const float s = static_cast<float>(atlas.pageSize());
        const int x0 = static_cast<int>(std::lround(g.uv.x * s)), y0 = static_cast<int>(std::lround(g.uv.y * s));
        const int x1 = static_cast<int>(std::lround(g.uv.z * s)), y1 = static_cast<int>(std::lround(g.uv.w * s));
        EXPECT_EQ(x1 - x0, static_cast<int>(g.box.width));
        EXPECT_EQ(y1 - y0, static_cast<int>(g.box.height));
        // Coverage is summed along each edge, so one inked texel is enough to make a side count.
        // Reading at x0 - 1 and y0 - 1 relies on the atlas keeping regions at least one texel away
        // from the page border.
        int left = 0, right = 0, bottom = 0, top = 0, outside = 0;
        for (int y = y0; y < y1; ++y) {
            left += atlas.CoverageAt(g.page, x0, y);
            right += atlas.CoverageAt(g.page, x1 - 1, y);
            outside += atlas.CoverageAt(g.page, x0 - 1, y) + atlas.CoverageAt(g.page, x1, y);
        }
        for (int x = x0; x < x1; ++x) {
            bottom += atlas.CoverageAt(g.page, x, y0);
            top += atlas.CoverageAt(g.page, x, y1 - 1);
            outside += atlas.CoverageAt(g.page, x, y0 - 1) + atlas.CoverageAt(g.page, x, y1);
        }
        EXPECT_GT(left, 0); EXPECT_GT(right, 0); EXPECT_GT(bottom, 0); EXPECT_GT(top, 0);
        EXPECT_EQ(outside, 0) << static_cast<char>(c);
    }
    // Glyphs sit on the baseline: 'H' starts there, 'g' hangs below it.
    EXPECT_NEAR(face->GetGlyph(U'H').box.y, 0, 1);
    // Box y is measured upwards from the baseline, so a descender gives a negative value.
    EXPECT_LT(face->GetGlyph(U'g').box.y, -3);
}

TEST(GlyphAtlas, FullPagesOpenNewOnesAndRegionsNeverOverlap) {
    // A small page makes the overflow happen quickly. The 40 rounds ask for 12,980 texels in total
    // and a page has 64 x 64 = 4,096, so even three perfectly packed pages could not hold them.
    GlyphAtlas atlas(64);
    std::vector<GlyphAtlas::Region> placed;
    for (int i = 0; i < 40; ++i) {
        // The widths repeat every 7 rounds and the heights every 5, so the first 35 rounds all ask
        // for a different first size. This keeps the packer from seeing only uniform rows.
        GlyphAtlas::Size sizes[2] = {{10 + i % 7, 12 + i % 5}, {16, 9}};
        GlyphAtlas::Region r[2];
        ASSERT_TRUE(atlas.Allocate(sizes, r));
        EXPECT_EQ(r[0].page, r[1].page);  // a glyph and its outline share a page
        placed.insert(placed.end(), {r[0], r[1]});
    }
    EXPECT_GE(atlas.pageCount(), 3);
    for (std::size_t a = 0; a < placed.size(); ++a) {
        const auto& p = placed[a];
        // Positions from 1 to 63 leave an empty texel along every page border, so filtering at a
        // region's edge does not reach past the page.
        EXPECT_GE(p.x, 1); EXPECT_GE(p.y, 1);
        EXPECT_LE(p.x + p.width, 63); EXPECT_LE(p.y + p.height, 63);
        for (std::size_t b = a + 1; b < placed.size(); ++b) {
            const auto& q = placed[b];
            // Regions on different pages may share coordinates. On one page a gap on either axis
            // is enough: a region at x 1 that is 10 wide lets its neighbour start at x 12, with
            // texel 11 left empty.
            if (p.page != q.page) continue;
            // At least one empty texel between any two regions.
            const bool apart = p.x + p.width + 1 <= q.x || q.x + q.width + 1 <= p.x || p.y + p.height + 1 <= q.y || q.y + q.height + 1 <= p.y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
    // With a one-texel border on each side, a 64-texel page has room for 62 at most. The request
    // has to fail without opening a page, because a new page would be just as small.
    GlyphAtlas::Size huge[1] = {{64, 10}};
    GlyphAtlas::Region r[1];
    const int pages = atlas.pageCount();
    EXPECT_FALSE(atlas.Allocate(huge, r));
    EXPECT_EQ(atlas.pageCount(), pages);
}

TEST(TextMesh, PenAdvancesByGlyphAdvanceKerningAndSpacing) {
    auto font = LoadFont(Font::kFallbackName);  // DejaVu Sans carries kerning pairs
    ASSERT_TRUE(font);
    struct Case { float size; float spacing; };
    for (const Case c : {Case{48, 0}, Case{48, 6}, Case{24.6f, 0}, Case{300, 2}}) {
        // Glyphs are rasterised at a whole pixel size and then scaled to the requested one. Size
        // 24.6 uses a 25 px face and a scale of 0.984; size 48 has a scale of exactly 1. A size
        // above the largest face is capped there and scaled up.
        const int px = std::min(static_cast<int>(std::lround(c.size)), Font::kMaxPixelSize);
        const float scale = c.size / static_cast<float>(px);
        std::string err;
        FontFace* face = font->Face(px, err);
        ASSERT_TRUE(face) << err;
        // This guards the test itself: without a real kerning pair, the kerning term below would
        // be zero and its absence from the layout would go unnoticed.
        ASSERT_LT(face->Kerning(U'A', U'V'), 0);

        TextMesh mesh;
        TextStyle s = Style(font, c.size);
        s.characterSpacing = c.spacing;
        mesh.setStyle(s);
        mesh.setText("WAVE");
        const TextInfo& info = mesh.textInfo();
        ASSERT_EQ(info.characterCount, 4);
        const std::u32string cps = U"WAVE";
        EXPECT_FLOAT_EQ(info.characterInfo[0].origin.x, 0);
        for (std::size_t i = 1; i < 4; ++i) {
            // Advance and kerning come from the rasterised face and need the scale, but the
            // character spacing is already in text units and is added unscaled. At size 24.6, an
            // advance of 20 px moves the pen 19.68 units, while a spacing of 6 would still add 6.
            const float expect = info.characterInfo[i - 1].origin.x + face->GetGlyph(cps[i - 1]).advance * scale + c.spacing +
                                 face->Kerning(cps[i - 1], cps[i]) * scale;
            EXPECT_NEAR(info.characterInfo[i].origin.x, expect, 1e-3f) << "size " << c.size << " char " << i;
        }
        // Quads are the glyph bitmaps, scaled from the rasterised size.
        const Glyph& w = face->GetGlyph(U'W');
        EXPECT_NEAR(info.characterInfo[0].topRight.x - info.characterInfo[0].bottomLeft.x, w.box.width * scale, 1e-3f);
        EXPECT_NEAR(info.characterInfo[0].ascender - info.characterInfo[0].baseLine, face->ascent() * scale, 1e-3f);
    }
}

TEST(TextMesh, AlignmentPlacesEveryLineInTheRectangle) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    const Rect r(100, 200, 400, 300);
    // The enum is read as a 3 by 3 grid: the remainder by 3 picks left, centre or right, and the
    // quotient picks top, middle or bottom. Value 5 is therefore right-aligned in the middle row.
    // Reordering TextAlignment breaks this arithmetic.
    for (int a = 0; a < 9; ++a) {
        const auto align = static_cast<TextAlignment>(a);
        TextMesh mesh;
        mesh.setStyle(Style(font, 40, align));
        mesh.setRect(r);
        mesh.setText("Hi\nthere you");
        const TextInfo& info = mesh.textInfo();
        ASSERT_EQ(info.lineCount, 2);
        for (const TextLineInfo& line : info.lineInfo) {
            const float left = info.characterInfo[static_cast<std::size_t>(line.firstCharacterIndex)].origin.x;
            const float expect = a % 3 == 0 ? r.xMin() : a % 3 == 1 ? r.center().x - line.width / 2 : r.xMax() - line.width;
            EXPECT_NEAR(left, expect, 1e-3f) << "alignment " << a;
        }
        // Vertical placement uses the ascender of the first line and the descender of the last, so
        // it does not depend on which letters happen to be tall. Here y runs upwards from 200 to
        // 500.
        const float top = info.characterInfo.front().ascender;
        const float bottom = info.characterInfo.back().descender;
        switch (a / 3) {
            case 0: EXPECT_NEAR(top, r.yMax(), 1e-3f) << a; break;
            case 1: EXPECT_NEAR((top + bottom) / 2, r.center().y, 1e-3f) << a; break;
            default: EXPECT_NEAR(bottom, r.yMin(), 1e-3f) << a; break;
        }
    }
    // A point rectangle: centred text is centred on the point.
    TextMesh mesh;
    mesh.setStyle(Style(font, 40, TextAlignment::Center));
    mesh.setText("Level 12");
    const Bounds b = mesh.bounds();
    // The slack of 3 is needed because layout centres the pen width, while the bounds enclose the
    // glyph quads, whose margins differ at the two ends.
    EXPECT_NEAR(b.center.x, 0, 3);
    EXPECT_NEAR(mesh.textInfo().lineInfo[0].width, mesh.preferredSize().x, 1e-4f);
}

TEST(TextMesh, LineBreaksAndWrapping) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    std::string err;
    const float lineSkip = font->Face(40, err)->lineSkip();
    for (float extra : {0.f, 12.f}) {
        TextMesh mesh;
        TextStyle s = Style(font, 40);
        s.lineSpacing = extra;
        mesh.setStyle(s);
        // A break takes up a character slot of its own: a is 0, b is 1, the break is 2 and c is 3.
        // Index 3 below is therefore the first character of the second line.
        mesh.setText("ab\ncd\n");
        const TextInfo& info = mesh.textInfo();
        ASSERT_EQ(info.lineCount, 3);  // a break at the end starts an empty line
        EXPECT_NEAR(info.lineInfo[0].baseline - info.lineInfo[1].baseline, lineSkip + extra, 1e-3f);
        EXPECT_FLOAT_EQ(info.characterInfo[3].origin.x, info.characterInfo[0].origin.x);  // 'c' under 'a'
        EXPECT_FALSE(info.characterInfo[2].isVisible);                                    // the break itself
        EXPECT_EQ(info.characterInfo[3].lineNumber, 1);
    }

    // Wrapping keeps whole words on a line, and every line inside the width.
    TextMesh words;
    TextStyle ws = Style(font, 40);
    ws.wrap = true;
    words.setStyle(ws);
    // Only the width limits the layout here. The height is zero, yet the text still wraps onto
    // further lines.
    words.setRect(Rect(0, 0, 260, 0));
    words.setText("one two three four five");
    const TextInfo& wi = words.textInfo();
    ASSERT_GE(wi.lineCount, 2);
    std::string joined;
    for (int l = 0; l < wi.lineCount; ++l) {
        std::string t = LineText(wi, l);
        EXPECT_FALSE(t.empty());
        EXPECT_NE(t.front(), ' ') << "line " << l << " '" << t << "'";
        joined += t;
        EXPECT_LE(wi.lineInfo[static_cast<std::size_t>(l)].width, 260.001f);
    }
    // Joining the lines must give back the input exactly, so the space at a wrap is kept. It stays
    // at the end of the upper line, which is why no line may start with one.
    EXPECT_EQ(joined, "one two three four five");
    for (const auto& c : wi.characterInfo) {
        if (c.isVisible) {
            EXPECT_LE(c.topRight.x, 260.001f);
        }
    }
    EXPECT_EQ(LineText(wi, 0), "one two ");

    // A word wider than the line is broken between characters, none lost.
    words.setRect(Rect(0, 0, 60, 0));
    words.setText("abcdefgh");
    const TextInfo& bi = words.textInfo();
    EXPECT_GE(bi.lineCount, 3);
    joined.clear();
    for (int l = 0; l < bi.lineCount; ++l) joined += LineText(bi, l);
    EXPECT_EQ(joined, "abcdefgh");

    // Without wrapping the same rectangle keeps one line.
    ws.wrap = false;
    // Changing the style alone has to lead to a new layout; the text is not set again before the
    // line count is read.
    words.setStyle(ws);
    EXPECT_EQ(words.textInfo().lineCount, 1);
}

TEST(TextMesh, PerCharacterGeometryMatchesTheVertexArrays) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    TextMesh mesh;
    mesh.setStyle(Style(font, 50, TextAlignment::Center));
    mesh.setText("Hé  ★x");  // a two-byte character, spaces, a fallback glyph
    const TextInfo& info = mesh.textInfo();
    ASSERT_EQ(info.characterCount, 6);
    // The index is a byte offset into the UTF-8 text, not a character count. The accented letter
    // takes bytes 1 and 2, the spaces 3 and 4, and the star 5 to 7, which puts x at 8.
    const int offsets[] = {0, 1, 3, 4, 5, 8};
    Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    // Holds the page and first vertex of each quad seen so far. A failed insert means two
    // characters share a quad, and editing one would then move the other.
    std::set<std::pair<int, int>> used;
    for (int i = 0; i < 6; ++i) {
        const TextCharacterInfo& c = info.characterInfo[static_cast<std::size_t>(i)];
        EXPECT_EQ(c.index, offsets[i]);
        if (c.character == U' ') {
            EXPECT_FALSE(c.isVisible);
            // An invisible character has no quad, and -1 marks that. Code that walks the
            // characters to edit vertices must check isVisible before using the index.
            EXPECT_EQ(c.vertexIndex, -1);
            EXPECT_GT(c.topRight.x, c.bottomLeft.x);  // the pen box of the space
            continue;
        }
        ASSERT_TRUE(c.isVisible) << i;
        ASSERT_GE(c.materialIndex, 0);
        ASSERT_LT(static_cast<std::size_t>(c.materialIndex), info.meshInfo.size());
        const TextMeshInfo& m = info.meshInfo[static_cast<std::size_t>(c.materialIndex)];
        ASSERT_LE(c.vertexIndex + 4, m.vertexCount());
        EXPECT_EQ(c.vertexIndex % 4, 0);
        EXPECT_TRUE(used.insert({c.materialIndex, c.vertexIndex}).second);
        const Vec3* v = &m.vertices[static_cast<std::size_t>(c.vertexIndex)];
        EXPECT_EQ(v[0], c.bottomLeft); EXPECT_EQ(v[1], c.topLeft);
        EXPECT_EQ(v[2], c.topRight); EXPECT_EQ(v[3], c.bottomRight);
        EXPECT_GT(c.topRight.x, c.bottomLeft.x);
        EXPECT_GT(c.topRight.y, c.bottomLeft.y);
        EXPECT_FLOAT_EQ(c.baseLine, info.lineInfo[0].baseline);
        lo = {std::min(lo.x, c.bottomLeft.x), std::min(lo.y, c.bottomLeft.y)};
        hi = {std::max(hi.x, c.topRight.x), std::max(hi.y, c.topRight.y)};
        // Its uvs pick inked texels of its page.
        const Vec2 uvMid = (m.uvs[static_cast<std::size_t>(c.vertexIndex)] + m.uvs[static_cast<std::size_t>(c.vertexIndex) + 2]) * 0.5f;
        const float s = static_cast<float>(mesh.atlas()->pageSize());
        // A 7 by 7 block of texels around the middle is searched, since the exact centre of a
        // glyph can fall in a gap between strokes.
        int ink = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                ink += mesh.atlas()->CoverageAt(c.materialIndex, static_cast<int>(uvMid.x * s) + dx, static_cast<int>(uvMid.y * s) + dy);
        EXPECT_GT(ink, 0) << i;
    }
    const Bounds b = mesh.bounds();
    EXPECT_NEAR(b.min().x, lo.x, 1e-4f); EXPECT_NEAR(b.min().y, lo.y, 1e-4f);
    EXPECT_NEAR(b.max().x, hi.x, 1e-4f); EXPECT_NEAR(b.max().y, hi.y, 1e-4f);

    // Only spaces: nothing visible, bounds collapse to the alignment point.
    mesh.setText("   ");
    EXPECT_EQ(mesh.textInfo().characterCount, 3);
    EXPECT_EQ(mesh.drawMeshes().size(), 0u);
    EXPECT_EQ(mesh.bounds().extents, Vec3());
}

TEST(TextMesh, EditedVerticesAreDrawnOnlyOncePushedAndOutlinesFollow) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    TextMesh mesh;
    TextStyle s = Style(font, 60, TextAlignment::Left);
    s.outlineWidth = 4;
    s.outlineColor = Color(0, 0, 1, 1);
    mesh.setStyle(s);
    mesh.setText("Ab");
    TextInfo& info = mesh.textInfo();
    // This is a copy on purpose: it keeps the flat corner positions for comparison after the
    // vertices are edited and the mesh is rebuilt. The vertex array below is a reference, so
    // writes to it reach the mesh.
    const TextCharacterInfo b = info.characterInfo[1];
    ASSERT_TRUE(b.isVisible);
    auto& verts = info.meshInfo[static_cast<std::size_t>(b.materialIndex)].vertices;
    const std::size_t vi = static_cast<std::size_t>(b.vertexIndex);

    // The drawn mesh is looked up again on every call, so each check sees the current state.
    // ADD_FAILURE is used because the lambda returns a value, which rules out gtest's fatal FAIL.
    auto drawn = [&]() -> const TextDrawMesh& {
        for (const auto& d : mesh.drawMeshes())
            if (d.page == b.materialIndex) return d;
        ADD_FAILURE() << "no drawn mesh for page " << b.materialIndex;
        return mesh.drawMeshes().front();
    };
    const Vec3 outlineCentre = Centre(&drawn().outlineVertices[vi]);
    EXPECT_NEAR(outlineCentre.x, Centre(&verts[vi]).x, 0.6f);  // outline about the glyph
    const float outlineW = drawn().outlineVertices[vi + 2].x - drawn().outlineVertices[vi].x;
    // An outline of 4 on both sides makes the quad 8 wider than the glyph.
    EXPECT_NEAR(outlineW, (b.topRight.x - b.bottomLeft.x) + 8, 1.1f);

    // Turn 'b' a quarter round its centre and lift it.
    const Vec3 pivot = Centre(&verts[vi]);
    // Swapping the offset's components and negating one turns it a quarter counterclockwise. A
    // point 10 to the right of the pivot goes to 10 above it, and the lift then leaves it 60
    // above.
    auto turn = [&](Vec3 p) { const Vec3 d = p - pivot; return pivot + Vec3(-d.y, d.x, 0) + Vec3(0, 50, 0); };
    for (std::size_t k = 0; k < 4; ++k) verts[vi + k] = turn(verts[vi + k]);
    EXPECT_EQ(drawn().vertices[vi], b.bottomLeft);  // not pushed yet

    // The four outline corners are copied out before the push, because the push replaces them and
    // the expected positions are worked out from the old ones.
    const std::vector<Vec3> outlineBefore(drawn().outlineVertices.begin() + static_cast<std::ptrdiff_t>(vi),
                                          drawn().outlineVertices.begin() + static_cast<std::ptrdiff_t>(vi) + 4);
    mesh.UpdateVertexData();
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(drawn().vertices[vi + k], verts[vi + k]);
        // Only the fill vertices were edited, yet the outline must undergo the same turn and lift.
        // It is derived from the fill's movement, hence a small tolerance where the fill itself is
        // compared exactly.
        const Vec3 want = turn(outlineBefore[k]);
        EXPECT_NEAR(drawn().outlineVertices[vi + k].x, want.x, 1e-3f) << k;
        EXPECT_NEAR(drawn().outlineVertices[vi + k].y, want.y, 1e-3f) << k;
    }
    // 'A' is untouched.
    EXPECT_EQ(drawn().vertices[0], info.characterInfo[0].bottomLeft);

    // Recolouring keeps the edit; the outline keeps its colour and takes the alpha.
    mesh.setColor(Color(1, 0, 0, 0.5f));
    EXPECT_EQ(drawn().vertices[vi], verts[vi]);
    // Half alpha is 0.5 x 255 = 127.5, stored as 128. The outline's own alpha is 1, so multiplying
    // by the text's alpha gives the same 128.
    EXPECT_EQ(drawn().colors32[vi], (Color32{255, 0, 0, 128}));
    EXPECT_EQ(drawn().outlineColors32[vi], (Color32{0, 0, 255, 128}));

    // A forced rebuild lays the flat text out again.
    mesh.ForceMeshUpdate();
    // The rebuild discards the edit in both places, the drawn mesh and the editable array. An
    // effect that bends text has to apply its change again after every rebuild.
    EXPECT_EQ(drawn().vertices[vi], b.bottomLeft);
    EXPECT_EQ(mesh.textInfo().meshInfo[static_cast<std::size_t>(b.materialIndex)].vertices[vi], b.bottomLeft);
}

TEST(TextMesh, LargeTextSpillsOntoMoreAtlasPages) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    TextMesh mesh;
    TextStyle s = Style(font, 190);
    s.outlineWidth = 6;
    mesh.setStyle(s);
    mesh.setText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    const TextInfo& info = mesh.textInfo();
    std::set<int> pages;
    // One counter per atlas page, each stepping by four. A character that lands on a new page
    // starts at vertex 0 there, so an index means nothing without its materialIndex.
    std::vector<int> nextVertex(info.meshInfo.size(), 0);
    for (const auto& c : info.characterInfo) {
        ASSERT_TRUE(c.isVisible);
        pages.insert(c.materialIndex);
        // Vertex indices count up within each material.
        EXPECT_EQ(c.vertexIndex, nextVertex[static_cast<std::size_t>(c.materialIndex)]);
        nextVertex[static_cast<std::size_t>(c.materialIndex)] += 4;
    }
    EXPECT_GE(pages.size(), 2u);
    // Each page is a separate texture, so every page in use needs its own draw mesh and unused
    // ones must not produce any.
    EXPECT_EQ(mesh.drawMeshes().size(), pages.size());
}

TEST(TextMesh, BadSizesAndFontsGiveAnErrorAndNoGeometry) {
    auto font = LoadFont(Font::kDefaultName);
    ASSERT_TRUE(font);
    // NaN is listed separately because every ordered comparison with it is false, so a plain test
    // for size <= 0 would let it through. Infinity and 5000 cover the upper end.
    for (float size : {0.f, -5.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 5000.f}) {
        LogCapture log;
        TextMesh mesh;
        mesh.setStyle(Style(font, size));
        mesh.setText("Hello");
        EXPECT_EQ(mesh.textInfo().characterCount, 0) << size;
        EXPECT_TRUE(mesh.drawMeshes().empty());
        EXPECT_NE(mesh.error().find("font size"), std::string::npos) << mesh.error();
        EXPECT_TRUE(log.ContainsError("font size"));
        EXPECT_EQ(mesh.atlas(), nullptr);
    }
    // Fixing the size brings the text back.
    TextMesh mesh;
    mesh.setStyle(Style(font, 0));
    mesh.setText("Hello");
    {
        LogCapture quiet;
        // Building at this point makes the mesh go through the failure first, with its log message
        // captured. The checks that follow then show a recovery from an error state, including the
        // error text being cleared.
        mesh.EnsureMesh();
    }
    mesh.setStyle(Style(font, 30));
    EXPECT_EQ(mesh.textInfo().characterCount, 5);
    EXPECT_TRUE(mesh.error().empty());
}

TEST(TextMesh, Utf8Decoding) {
    struct Case { std::string in; std::u32string out; };
    // Each byte of a malformed sequence yields its own replacement character, and decoding resumes
    // at the next byte, so a valid x after a broken sequence survives. The literals are split
    // before b because a hex escape takes in every hex digit that follows, and b is one.
    const Case cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9t\xC3\xA9", U"été"},
        {"\xE2\x98\x85", U"★"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xFF" "b", U"a\uFFFDb"},         // a byte that starts nothing
        {"\xC3", U"\uFFFD"},                // cut short
        {"\xC0\xAF", U"\uFFFD\uFFFD"},      // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xE2\x98" "x", U"\uFFFD\uFFFDx"},  // continuation missing
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.in), c.out) << c.in;
}
