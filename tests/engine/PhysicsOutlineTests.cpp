// Fitting colliders to sprites: tracing the opaque texels, simplifying the
// outline, splitting it into convex pieces, and the polygon collider doing it
// for a sprite built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/ConvexDecomposition.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/ShapeMath.h"
#include "engine/physics/SpriteOutline.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

using namespace eng;

namespace {

// Rows top to bottom as drawn; '#' is opaque.
outline::AlphaGrid Grid(const std::vector<std::string>& rows) {
    outline::AlphaGrid g;
    g.height = static_cast<int>(rows.size());
    // The first row sets the width, so all rows must be equally long; no rows give an empty 0 x 0
    // grid.
    g.width = g.height ? static_cast<int>(rows[0].size()) : 0;
    g.alpha.resize(static_cast<std::size_t>(g.width * g.height));
    // Flips the drawing, because row 0 of the grid is the bottom one: with three rows, y = 0 reads
    // rows[2].
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.alpha[static_cast<std::size_t>(y * g.width + x)] =
                rows[static_cast<std::size_t>(g.height - 1 - y)][static_cast<std::size_t>(x)] == '#' ? 255 : 0;
    return g;
}

outline::AlphaGrid Disc(int size, float radius) {
    outline::AlphaGrid g;
    g.width = g.height = size;
    g.alpha.resize(static_cast<std::size_t>(size * size));
    const float c = size / 2.f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the texel's centre, hence the half; a 64-texel disc has its middle at
            // 32, between two texels.
            const float dx = x + 0.5f - c, dy = y + 0.5f - c;
            g.alpha[static_cast<std::size_t>(y * size + x)] = dx * dx + dy * dy <= radius * radius ? 255 : 0;
        }
    return g;
}

// Shortest distance from p to the closed loop, taken over its edges. Successive points must
// differ, as the squared edge length is a divisor, and a loop without points gives INFINITY.
float DistanceToOutline(Vec2 p, const std::vector<Vec2>& poly) {
    float best = INFINITY;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const Vec2 ab = b - a;
        // Position of the nearest point along the edge, held to 0..1 so that points beyond an end
        // measure to that end.
        const float t = std::clamp(Vec2::Dot(p - a, ab) / ab.sqrMagnitude(), 0.f, 1.f);
        best = std::min(best, (p - (a + ab * t)).magnitude());
    }
    return best;
}

TEST(PhysicsOutline, TracesOuterOutlines) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<float> areas;  // of each outline; corners of the texel blocks are cut by half a texel
    } cases[] = {
        {"Block", {"####", "####", "####"}, {12 - 0.5f}},
        {"RingHoleFilled", {"#####", "#...#", "#...#", "#...#", "#####"}, {25 - 0.5f}},
        {"TwoBlobs", {"##..##", "##..##"}, {3.5f, 3.5f}},
        {"TouchingCornersJoin", {"#.", ".#"}, {1.5f}},
        {"IslandInHoleDropped", {"#######", "#.....#", "#..#..#", "#.....#", "#######"}, {35 - 0.5f}},
        {"Empty", {"...", "..."}, {}},
    };
    for (const auto& c : cases) {
        const auto loops = outline::TraceOutlines(Grid(c.rows), 128);
        ASSERT_EQ(loops.size(), c.areas.size()) << c.name;
        for (std::size_t i = 0; i < loops.size(); ++i) {
            // The area is signed, so a clockwise loop would fail here even with the right size.
            EXPECT_NEAR(shape::SignedArea(loops[i]), c.areas[i], 1e-4f) << c.name;  // counter-clockwise
            EXPECT_TRUE(outline::IsSimple(loops[i])) << c.name;
        }
    }
    // The block's outline lies on the texel borders, in texel units from the bottom-left corner.
    const auto block = outline::TraceOutlines(Grid({"..##", "..##"}), 128);
    ASSERT_EQ(block.size(), 1u);
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (Vec2 p : block[0]) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Cutting the corners leaves the middle of each side on the texel border, so the extremes are
    // exact.
    EXPECT_EQ(minX, 2.f);
    EXPECT_EQ(maxX, 4.f);
    EXPECT_EQ(minY, 0.f);
    EXPECT_EQ(maxY, 2.f);
}

TEST(PhysicsOutline, ThresholdAndSpecks) {
    outline::AlphaGrid g = Grid({"##..", "##.#"});
    // Index 0 is the bottom-left texel because the grid is stored from the bottom row up.
    g.alpha[0] = 100;  // bottom-left texel, faint
    // At 128 the faint texel is left out and an L of three remains. Five outer corners are cut and
    // the inner one is filled: 3 - 0.625 + 0.125 = 2.5.
    EXPECT_NEAR(shape::SignedArea(outline::TraceOutlines(g, 128)[0]), 2.5f, 1e-4f);  // 3 texels with their cut corners
    // The 2 x 2 block and the lone texel, which the empty column x = 2 keeps apart.
    EXPECT_EQ(outline::TraceOutlines(g, 100).size(), 2u);
    outline::FitOptions opt;
    opt.minArea = 1;  // the lone texel (area 0.5 after its cut corners) is a speck
    EXPECT_EQ(outline::FitOutlines(g, opt).size(), 1u);
}

TEST(PhysicsOutline, SimplifyingStaysCloseAndSimple) {
    const auto traced = outline::TraceOutlines(Disc(64, 25), 128);
    ASSERT_EQ(traced.size(), 1u);
    // Tolerances are in texels, from half a texel to more than a tenth of the disc's radius of 25.
    for (float tol : {0.5f, 1.f, 3.f}) {
        const auto simple = outline::SimplifyLoop(traced[0], tol);
        EXPECT_LT(simple.size(), traced[0].size() / 2) << tol;
        EXPECT_TRUE(outline::IsSimple(simple)) << tol;
        // Measures each traced point against the simplified loop, so a cut-off bulge would show;
        // the small addition allows for rounding.
        for (Vec2 p : traced[0]) EXPECT_LE(DistanceToOutline(p, simple), tol + 1e-4f) << tol;
    }
    // A comb whose teeth a large tolerance would merge keeps them apart instead of crossing itself.
    const auto comb = outline::TraceOutlines(Grid({"#.#.#.#", "#.#.#.#", "#.#.#.#", "#######"}), 128);
    ASSERT_EQ(comb.size(), 1u);
    // The tolerance of 5 is far wider than the one-texel teeth and gaps. Only the absence of
    // crossings is checked, not how close the result stays.
    EXPECT_TRUE(outline::IsSimple(outline::SimplifyLoop(comb[0], 5)));
}

// The pieces must be convex, have 3 to 8 corners, add up to the polygon's area and agree with it
// at sample points. Area alone would accept a gap balanced by an overlap, and the samples alone
// would miss overlapping pieces.
TEST(PhysicsOutline, ConvexPiecesCoverThePolygonExactly) {
    // Corners of a regular polygon, counter-clockwise from angle 0. With 12 or 40 corners it is
    // convex already but over the limit of 8, so it must still be split.
    auto regular = [](int n, float r) {
        std::vector<Vec2> p;
        for (int i = 0; i < n; ++i) {
            const float a = 2 * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
            p.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return p;
    };
    std::vector<Vec2> star;
    for (int i = 0; i < 10; ++i) {
        // Even corners lie at radius 3 and odd ones at 1, which gives five tips with a notch
        // between each two.
        const float a = 2 * Mathf::PI * static_cast<float>(i) / 10.f, r = i % 2 ? 1.f : 3.f;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    // Its signed area is -5, while the pieces must come out counter-clockwise and sum to +5; hence
    // the absolute value in the area check.
    std::vector<Vec2> clockwiseL{{0, 0}, {0, 3}, {1, 3}, {1, 1}, {3, 1}, {3, 0}};
    struct Case {
        const char* name;
        std::vector<Vec2> poly;
    } cases[] = {
        {"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"ClockwiseL", clockwiseL},
        {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
        {"Star", star},
        {"Convex12", regular(12, 2)},
        {"Convex40", regular(40, 2)},
        {"Collinear", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {1, 2}, {0, 2}}},
    };
    for (const auto& c : cases) {
        const auto pieces = convex::Decompose(c.poly, 8);
        ASSERT_FALSE(pieces.empty()) << c.name;
        float sum = 0;
        for (const auto& p : pieces) {
            EXPECT_GE(p.size(), 3u) << c.name;
            EXPECT_LE(p.size(), 8u) << c.name;
            EXPECT_TRUE(convex::IsConvex(p)) << c.name;
            sum += shape::SignedArea(p);
        }
        EXPECT_NEAR(sum, std::fabs(shape::SignedArea(c.poly)), 1e-3f) << c.name;
        // Sample points (off the lattice of the vertices): inside the polygon iff inside a piece.
        for (float y = -3.1f; y < 3.2f; y += 0.23f)
            for (float x = -3.1f; x < 3.2f; x += 0.29f) {
                bool inPiece = false;
                for (const auto& p : pieces) {
                    shape::Piece sp;
                    sp.points = p;
                    // Points in several pieces count once here; overlaps are left to the area sum.
                    inPiece = inPiece || shape::Contains(sp, {x, y});
                }
                EXPECT_EQ(inPiece, shape::PointInPolygon(c.poly, {x, y})) << c.name << " at " << x << "," << y;
            }
    }
    // Input that encloses nothing, two points or three on a line, gives no pieces.
    EXPECT_TRUE(convex::Decompose({{0, 0}, {1, 1}}, 8).empty());
    EXPECT_TRUE(convex::Decompose({{0, 0}, {1, 1}, {2, 2}}, 8).empty());  // no area
}

class PhysicsSpriteFit : public ::testing::Test {
protected:
    // 40 x 40 texels, opaque in an L: the left 10 columns and the bottom 10 rows.
    std::shared_ptr<Sprite> LSprite() {
        auto tex = std::make_shared<Texture2D>(40, 40, false);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                if (x < 10 || y < 10) tex->SetPixel32(x, y, {255, 255, 255, 255});
        // At 20 texels per unit with the pivot in the middle, texel edge x lies at (x - 20) / 20,
        // so the arms of the L, 10 texels wide, end at -0.5 units.
        return Sprite::Create(tex, {0, 0, 40, 40}, {0.5f, 0.5f}, 20);  // 2 x 2 units, centred
    }
    World world;
};

TEST_F(PhysicsSpriteFit, ACollidersAddedNextToASpriteFitsItsOpaqueTexels) {
    GameObject* go = world.CreateGameObject("Piece");
    go->transform().setPosition({5, 0});
    auto sprite = LSprite();
    // The sprite has to be set before the collider is added, since adding it is what fits the
    // outline.
    go->AddComponent<SpriteRenderer>()->setSprite(sprite);
    auto* poly = go->AddComponent<PolygonCollider2D>();
    ASSERT_EQ(poly->pathCount(), 1);
    EXPECT_LE(poly->GetPath(0).size(), 12u);  // the L, its cut corners simplified away

    const Bounds b = poly->bounds();
    // World space: the object stands at x = 5 and the sprite reaches 1 unit to each side. The
    // tolerance of 0.03 is just over half a texel, which is 0.05 units.
    EXPECT_NEAR(b.min().x, 4, 0.03f);
    EXPECT_NEAR(b.max().x, 6, 0.03f);
    EXPECT_NEAR(b.min().y, -1, 0.03f);
    EXPECT_NEAR(b.max().y, 1, 0.03f);
    // Ends of both arms, the corner where they meet, and two points outside. The last, (4.6,
    // -0.4), lies in the inner angle only 0.1 units, or two texels, from either arm, so a hull
    // around the L would wrongly include it.
    struct Probe {
        Vec2 p;
        bool in;
    } probes[] = {{{4.2f, 0.8f}, true}, {{5.8f, -0.8f}, true}, {{4.2f, -0.8f}, true}, {{5.5f, 0.5f}, false}, {{4.6f, -0.4f}, false}};
    for (const auto& pr : probes) {
        EXPECT_EQ(poly->OverlapPoint(pr.p), pr.in) << pr.p.x << "," << pr.p.y;
        // Asks the world as well as the collider; no step has run, so queries must see a new shape
        // at once.
        EXPECT_EQ(Physics2D::OverlapPoint(pr.p) == poly, pr.in) << pr.p.x << "," << pr.p.y;
    }

    // Erasing texels and fitting again follows the new outline.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 10; ++x) sprite->texture()->SetPixel32(x, y, {0, 0, 0, 0});
    // The shape does not follow the texture by itself here; the call fits it to the part left, x
    // from 4.5 to 6 and y from -1 to -0.5.
    ASSERT_TRUE(poly->FitToSprite());
    EXPECT_FALSE(Physics2D::OverlapPoint({4.2f, 0.8f}));
    EXPECT_TRUE(Physics2D::OverlapPoint({5.8f, -0.8f}));
}

TEST_F(PhysicsSpriteFit, GivenPathsAreKeptAndNoSpriteMeansNoFit) {
    // Dormant until Wake, so the paths can be given before the collider wakes; on a live object,
    // as in the test above, the fit comes with adding the collider.
    GameObject* go = world.CreateDormant("Given", nullptr);
    go->AddComponent<SpriteRenderer>()->setSprite(LSprite());
    auto* poly = go->AddComponent<PolygonCollider2D>();
    poly->setPaths({{{0, 0}, {0.1f, 0}, {0.1f, 0.1f}}});
    world.Wake(*go);
    EXPECT_EQ(poly->pathCount(), 1);
    // Three points are the given triangle; an outline fitted to the L would have more.
    EXPECT_EQ(poly->GetPath(0).size(), 3u);

    GameObject* bare = world.CreateGameObject("Bare");
    auto* none = bare->AddComponent<PolygonCollider2D>();
    EXPECT_EQ(none->pathCount(), 0);
    // Without a sprite the fit reports failure, and the collider stays without paths and with
    // bounds of zero size.
    EXPECT_FALSE(none->FitToSprite());
    EXPECT_TRUE(none->bounds().extents == Vec3{});
}

}  // namespace
