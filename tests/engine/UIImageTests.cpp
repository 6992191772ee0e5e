// Image geometry: simple and filled (horizontal, vertical, radial 360) meshes
// checked by covered area and by points inside and outside, texture
// coordinates following the visible part, preserveAspect, raw image uvRect.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/core/World.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

// The texture coordinate at local point p when a triangle of the mesh covers it.
std::optional<Vec2> Sample(const UIMesh& m, Vec2 p) {
    const auto& v = m.vertices();
    const auto& idx = m.indices();
    // An index count that is not a multiple of three leaves its last one or two indices unread,
    // and an empty mesh falls straight through to nullopt.
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        const UIVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        // d is twice the signed area of the triangle. Dividing by it makes the three weights add
        // up to 1 whichever way the triangle winds, so winding needs its own check in
        // AllCounterClockwise.
        const float d = (b.position.y - c.position.y) * (a.position.x - c.position.x) +
                        (c.position.x - b.position.x) * (a.position.y - c.position.y);
        // A collapsed triangle covers no area, and its weights would be divisions by zero.
        if (d == 0) continue;
        const float l1 = ((b.position.y - c.position.y) * (p.x - c.position.x) + (c.position.x - b.position.x) * (p.y - c.position.y)) / d;
        const float l2 = ((c.position.y - a.position.y) * (p.x - c.position.x) + (a.position.x - c.position.x) * (p.y - c.position.y)) / d;
        const float l3 = 1 - l1 - l2;
        // Weights of exactly 0 count as covered, so points on an edge or corner are hits; the raw
        // image test samples the rect's own corners and relies on it. Where triangles overlap, the
        // first in index order supplies the coordinate.
        if (l1 >= 0 && l2 >= 0 && l3 >= 0) return a.uv * l1 + b.uv * l2 + c.uv * l3;
    }
    return std::nullopt;
}

// Every triangle counter-clockwise (positive signed area).
bool AllCounterClockwise(const UIMesh& m) {
    const auto& v = m.vertices();
    const auto& idx = m.indices();
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        Vec2 a = v[idx[i]].position, b = v[idx[i + 1]].position, c = v[idx[i + 2]].position;
        // Only a strictly negative area fails: collapsed triangles pass, and so does a mesh
        // without triangles, such as an empty fill may give.
        if ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) < 0) return false;
    }
    return true;
}

class UIImageTest : public ::testing::Test {
protected:
    // A 200 x 100 image (not square: radial fills work in the normalised square).
    Image& MakeImage() {
        // Asking for a RectTransform here is what makes the static_cast on the next line valid.
        GameObject* go = w.CreateGameObject("Image", nullptr, &RectTransform::StaticType());
        static_cast<RectTransform&>(go->transform()).setSizeDelta({200, 100});
        return *go->AddComponent<Image>();
    }
    // A point given in 0..1 over the image's rect, in local space.
    static Vec2 At(Vec2 n) { return {-100 + 200 * n.x, -50 + 100 * n.y}; }
    // Googletest builds a new fixture for each test, so no object carries over from one test to
    // the next.
    World w;
};

}  // namespace

TEST_F(UIImageTest, FilledImagesCoverTheirAmountFromTheirOrigin) {
    using M = Image::FillMethod;
    // Amount and area fraction agree in every row because the radial amounts are multiples of an
    // eighth. In the normalised square 0.125 sweeps 45 degrees, the triangle from the centre to
    // the bottom middle and the corner, which is 1/8 of the area. Between those steps they differ:
    // 22.5 degrees would cover about 0.052, not 0.0625.
    struct Case {
        const char* what;
        M method;
        int origin;
        bool clockwise;
        float amount;
        float areaFraction;
        std::vector<Vec2> inside, outside;  // 0..1 over the rect
    };
    // Origin numbers depend on the method: 0 is left for horizontal but bottom for vertical and
    // radial. Clockwise from the bottom runs towards the left side first.
    const Case cases[] = {
        {"horizontal 25 % from the left", M::Horizontal, 0, true, 0.25f, 0.25f, {{0.1f, 0.5f}, {0.24f, 0.9f}}, {{0.26f, 0.5f}, {0.9f, 0.5f}}},
        {"horizontal 50 % from the right", M::Horizontal, 1, true, 0.5f, 0.5f, {{0.9f, 0.5f}, {0.51f, 0.1f}}, {{0.49f, 0.5f}}},
        {"vertical 25 % from the bottom", M::Vertical, 0, true, 0.25f, 0.25f, {{0.5f, 0.1f}}, {{0.5f, 0.3f}}},
        {"vertical 50 % from the top", M::Vertical, 1, true, 0.5f, 0.5f, {{0.5f, 0.9f}}, {{0.5f, 0.4f}}},
        {"radial 25 % from the bottom, clockwise: the bottom-left quarter", M::Radial360, 0, true, 0.25f, 0.25f,
         {{0.25f, 0.25f}, {0.05f, 0.45f}, {0.45f, 0.05f}}, {{0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}},
        {"radial 50 % from the bottom, clockwise: the left half", M::Radial360, 0, true, 0.5f, 0.5f,
         {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.45f, 0.95f}}, {{0.75f, 0.25f}, {0.75f, 0.75f}}},
        {"radial 12.5 % from the bottom: up to the corner diagonal", M::Radial360, 0, true, 0.125f, 0.125f,
         {{0.4f, 0.1f}}, {{0.1f, 0.4f}, {0.6f, 0.1f}}},
        {"radial 25 % from the bottom, counter-clockwise", M::Radial360, 0, false, 0.25f, 0.25f,
         {{0.75f, 0.25f}}, {{0.25f, 0.25f}}},
        {"radial 25 % from the top, clockwise: the top-right quarter", M::Radial360, 2, true, 0.25f, 0.25f,
         {{0.75f, 0.75f}}, {{0.25f, 0.75f}, {0.75f, 0.25f}}},
        {"radial 75 % from the left, clockwise: all but the bottom-left", M::Radial360, 3, true, 0.75f, 0.75f,
         {{0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}}, {{0.25f, 0.25f}}},
        {"radial 0 %", M::Radial360, 0, true, 0, 0, {}, {{0.5f, 0.5f}, {0.25f, 0.25f}}},
        {"radial 100 %", M::Radial360, 1, true, 1, 1, {{0.01f, 0.01f}, {0.99f, 0.99f}}, {}},
    };
    // One image serves all rows, so each row has to set every fill property, or it would inherit
    // the previous row's value.
    Image& img = MakeImage();
    img.imageType = Image::Type::Filled;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.setFillAmount(c.amount);
        UIMesh mesh;
        img.PopulateMesh(mesh);
        // The full rect is 20000 square units, so the 12.5 % row expects 2500, with a tolerance of
        // one unit.
        EXPECT_NEAR(mesh.Area(), c.areaFraction * 200 * 100, 1.f);
        EXPECT_TRUE(AllCounterClockwise(mesh));
        // At turns {0.24, 0.9} into {-52, 40}, just inside the 25 % edge at x = -50, while the
        // outside point {0.26, 0.5} lands at x = -48.
        for (Vec2 p : c.inside) EXPECT_TRUE(Sample(mesh, At(p)).has_value()) << "inside " << p.x << "," << p.y;
        for (Vec2 p : c.outside) EXPECT_FALSE(Sample(mesh, At(p)).has_value()) << "outside " << p.x << "," << p.y;
    }
}

TEST_F(UIImageTest, TextureCoordinatesFollowTheVisiblePart) {
    // The sprite is the right half of an 8 x 4 texture: u from 0.5 to 1.
    auto tex = std::make_shared<Texture2D>(8, 4, false);
    Image& img = MakeImage();
    img.setSprite(Sprite::Create(tex, {4, 0, 4, 4}));
    img.setColor({1, 0, 0, 0.5f});
    img.imageType = Image::Type::Filled;

    img.fillMethod = Image::FillMethod::Horizontal;
    img.setFillAmount(0.5f);
    UIMesh mesh;
    img.PopulateMesh(mesh);
    ASSERT_EQ(mesh.runs().size(), 1u);
    EXPECT_EQ(mesh.runs()[0].texture, tex);
    // Halfway into the visible quarter of the rect is a quarter into the sprite.
    std::optional<Vec2> uv = Sample(mesh, At({0.25f, 0.5f}));
    // Stops the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(uv);
    // u = 0.5 + 0.25 * 0.5 = 0.625. Squeezing the whole sprite into the visible half would give
    // 0.75 instead.
    EXPECT_NEAR(uv->x, 0.625f, 1e-4f);
    EXPECT_NEAR(uv->y, 0.5f, 1e-4f);
    for (const UIVertex& v : mesh.vertices()) EXPECT_EQ(v.color, (Color{1, 0, 0, 0.5f}));

    // Origin and direction keep their defaults, which must put the quarter at the bottom left for
    // the sampled point to be covered.
    img.fillMethod = Image::FillMethod::Radial360;
    img.setFillAmount(0.25f);
    // Sample returns the first covering triangle, and the horizontal fill's left half covers the
    // next point too, so its triangles must be gone first.
    mesh.Clear();
    img.PopulateMesh(mesh);
    uv = Sample(mesh, At({0.25f, 0.25f}));
    ASSERT_TRUE(uv);
    EXPECT_NEAR(uv->x, 0.625f, 1e-4f);
    EXPECT_NEAR(uv->y, 0.25f, 1e-4f);

    // Out-of-range amounts are clamped.
    img.setFillAmount(3);
    EXPECT_EQ(img.fillAmount(), 1);
    img.setFillAmount(-1);
    EXPECT_EQ(img.fillAmount(), 0);
}

TEST_F(UIImageTest, PreserveAspectFitsTheSpriteByThePivot) {
    auto tex = std::make_shared<Texture2D>(8, 8, false);
    Image& img = MakeImage();
    auto& rt = static_cast<RectTransform&>(img.transform());
    img.setSprite(Sprite::Create(tex, {0, 0, 2, 4}));  // half as wide as tall
    EXPECT_EQ(img.drawRect(), (Rect{-100, -50, 200, 100}));
    img.preserveAspect = true;
    // Height limits the fit: 100 tall gives 50 wide. The spare 150 units are split by the pivot, x
    // = -100 + 150 * 0.5 = -25.
    EXPECT_EQ(img.drawRect(), (Rect{-25, -50, 50, 100}));
    rt.setPivot({0, 0.5f});  // placed at the pivot's side
    EXPECT_EQ(img.drawRect(), (Rect{0, -50, 50, 100}));
    rt.setSizeDelta({100, 400});  // now too tall: full width, height from the aspect
    // Width limits now: 100 wide gives 200 tall, and half of the spare 200 goes below, y = -200 +
    // 100 = -100.
    EXPECT_EQ(img.drawRect(), (Rect{0, -100, 100, 200}));
}

TEST_F(UIImageTest, RawImageShowsItsUvRectOfARunTimeTexture) {
    GameObject* go = w.CreateGameObject("Logo", nullptr, &RectTransform::StaticType());
    static_cast<RectTransform&>(go->transform()).setSizeDelta({100, 50});
    auto* raw = go->AddComponent<RawImage>();
    UIMesh mesh;
    raw->PopulateMesh(mesh);
    ASSERT_EQ(mesh.runs().size(), 1u);
    EXPECT_EQ(mesh.runs()[0].texture, nullptr);  // no texture yet: plain colour

    auto tex = std::make_shared<Texture2D>(64, 32, false);
    raw->setTexture(tex);
    raw->uvRect = {0.5f, 0, 0.5f, 1};
    // The native size counts only the part shown: 64 * 0.5 by 32 * 1.
    EXPECT_EQ(raw->NativeSize(), (Vec2{32, 32}));
    mesh.Clear();
    raw->PopulateMesh(mesh);
    EXPECT_EQ(mesh.runs()[0].texture, tex);
    std::optional<Vec2> uv = Sample(mesh, {-50, -25});
    ASSERT_TRUE(uv);
    EXPECT_NEAR(uv->x, 0.5f, 1e-4f);
    uv = Sample(mesh, {50, 25});
    ASSERT_TRUE(uv);
    EXPECT_NEAR(uv->x, 1.f, 1e-4f);
    // The uvRect changes which texels are shown, not the geometry, so the quad still fills the
    // whole rect.
    EXPECT_NEAR(mesh.Area(), 100 * 50, 1e-2f);
}
