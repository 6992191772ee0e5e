// Pixels drawn by the GPU renderer, headless on the offscreen driver: probe
// points and simple counts, never stored images.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/JsonRecords.h"
#include "support/GlTestContext.h"

using namespace eng;
using rendertest::Near;

namespace {

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

std::shared_ptr<Texture2D> Solid(Color32 c, int w = 4, int h = 4) {
    auto t = std::make_shared<Texture2D>(w, h, false);
    std::vector<Color32> px(std::size_t(w * h), c);
    t->SetPixels32(px);
    t->Apply();
    return t;
}

class RenderDraw : public rendertest::RenderFixture {
protected:
    // A square `size` world units wide at `pos`, from a white texture, tinted.
    SpriteRenderer* Square(const char* name, Vec2 pos, float size, Color color, int order = 0,
                           Transform* parent = nullptr) {
        if (!white_) white_ = Solid({255, 255, 255, 255});
        GameObject* go = world.CreateGameObject(name, parent);
        go->transform().setPosition({pos.x, pos.y, 0});
        go->transform().setLocalScale({size, size, 1});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->setSprite(Sprite::Create(white_, {0, 0, 4, 4}, {0.5f, 0.5f}, 4));
        sr->setColor(color);
        sr->sortingOrder = order;
        return sr;
    }
    std::shared_ptr<Texture2D> white_;
};

}  // namespace

TEST_F(RenderDraw, SortingOrderDepthAndHierarchyDecideWhatIsOnTop) {
    // Created top-first, so creation order alone would give the wrong picture.
    Square("top", {0, 0}, 2, Color::red(), 3);
    Square("bottom", {0, 0}, 6, Color::blue(), -5);
    Square("middle", {0, 0}, 4, Color::green(), 0);
    // Equal orders: the later sibling draws over the earlier; a child over its parent.
    auto* parent = Square("parent", {-4, 6}, 2, Color::blue(), 1);
    Square("child", {-4, 6}, 0.5f, Color::red(), 1, &parent->transform());  // local scale: 1 unit wide
    Square("later", {-3.5f, 6}, 1, Color::green(), 1);
    // Equal orders at different depth: the nearer one (smaller z) is on top.
    auto* nearer = Square("near", {4, -6}, 1, Color::red(), 7);
    auto* farther = Square("far", {4, -6}, 2, Color::green(), 7);
    nearer->transform().setPosition({4, -6, -1});
    farther->transform().setPosition({4, -6, 2});
    Draw();

    EXPECT_TRUE(Near(ProbeWorld({0, 0}), kRed));
    EXPECT_TRUE(Near(ProbeWorld({1.5f, 0}), kGreen));
    EXPECT_TRUE(Near(ProbeWorld({2.5f, 0}), kBlue));
    EXPECT_TRUE(Near(ProbeWorld({3.5f, 0}), kBlack));
    EXPECT_TRUE(Near(ProbeWorld({-4.25f, 6}), kRed));    // child over parent
    EXPECT_TRUE(Near(ProbeWorld({-3.75f, 6}), kGreen));  // later sibling over the child
    EXPECT_TRUE(Near(ProbeWorld({-4.8f, 6}), kBlue));
    EXPECT_TRUE(Near(ProbeWorld({4, -6}), kRed));
    EXPECT_TRUE(Near(ProbeWorld({4.8f, -6}), kGreen));
}

TEST_F(RenderDraw, ColourAlphaAndEnabledApply) {
    Square("blue", {0, 0}, 4, Color::blue());
    auto* half = Square("half red", {0, 0}, 2, Color(1, 0, 0, 0.5f), 1);
    auto* off = Square("off", {-3, 3}, 1, Color::green(), 2);
    off->setEnabled(false);
    auto* inactive = Square("inactive", {3, 3}, 1, Color::green(), 2);
    inactive->gameObject().SetActive(false);
    // A texture whose right half is transparent: only the left half shows.
    auto tex = Solid({255, 255, 0, 255}, 2, 1);
    tex->SetPixel32(1, 0, {255, 255, 0, 0});
    tex->filterMode = Texture2D::Filter::Point;
    tex->Apply();
    GameObject* go = world.CreateGameObject("half texture");
    go->transform().setPosition({0, -5, 0});
    go->AddComponent<SpriteRenderer>()->setSprite(Sprite::Create(tex, {0, 0, 2, 1}, {0.5f, 0.5f}, 1));
    Draw();

    EXPECT_TRUE(Near(ProbeWorld({0, 0}), {128, 0, 127, 255}));  // red at half alpha over blue
    EXPECT_TRUE(Near(ProbeWorld({1.5f, 0}), kBlue));
    EXPECT_TRUE(Near(ProbeWorld({-3, 3}), kBlack));
    EXPECT_TRUE(Near(ProbeWorld({3, 3}), kBlack));
    EXPECT_TRUE(Near(ProbeWorld({-0.5f, -5}), {255, 255, 0, 255}));
    EXPECT_TRUE(Near(ProbeWorld({0.5f, -5}), kBlack));

    half->setColor(Color(0, 1, 0, 1));
    Draw();
    EXPECT_TRUE(Near(ProbeWorld({0, 0}), kGreen));
}

TEST_F(RenderDraw, MasksHideInsideAndOutsideForEveryMatchingRenderer) {
    // Full-screen layers under and over the mask in sort order, and in other
    // branches of the hierarchy: the mask acts on all of them.
    auto* outside = Square("outside", {0, 0}, 30, Color::green(), -7);
    outside->maskInteraction = MaskInteraction::VisibleOutsideMask;
    GameObject* branch = world.CreateGameObject("branch");
    auto* inside = Square("inside", {0, 0}, 30, Color::red(), 50, &branch->transform());
    inside->maskInteraction = MaskInteraction::VisibleInsideMask;
    auto* plain = Square("plain", {-4, 0}, 1, Color::blue(), 60);

    // The mask: a 2 x 2 unit sprite whose top half is below the 0.2 cutoff.
    auto shape = Solid({255, 255, 255, 255}, 2, 2);
    shape->SetPixel32(0, 1, {255, 255, 255, 40});
    shape->SetPixel32(1, 1, {255, 255, 255, 40});
    shape->filterMode = Texture2D::Filter::Point;
    shape->Apply();
    GameObject* m = world.CreateGameObject("mask");
    m->transform().setPosition({2, 0, 0});
    auto* mask = m->AddComponent<SpriteMask>();
    mask->setSprite(Sprite::Create(shape, {0, 0, 2, 2}, {0.5f, 0.5f}, 1));
    mask->sortingOrder = 100;
    Draw();

    EXPECT_TRUE(Near(ProbeWorld({2, -0.5f}), kRed));    // inside the opaque half
    EXPECT_TRUE(Near(ProbeWorld({2, 0.5f}), kGreen));   // under the cutoff: outside
    EXPECT_TRUE(Near(ProbeWorld({-2, -3}), kGreen));    // far from the mask
    EXPECT_TRUE(Near(ProbeWorld({-4, 0}), kBlue));      // no interaction: untouched
    EXPECT_EQ(render->lastFrameStats().renderers, 4);

    // Without an enabled mask, "inside" renderers vanish and "outside" ones
    // show everywhere; one without interaction shows where the mask was.
    plain->transform().setPosition({2, -0.5f, 0});
    mask->setEnabled(false);
    Draw();
    EXPECT_TRUE(Near(ProbeWorld({2, -0.2f}), kBlue));
    EXPECT_TRUE(Near(ProbeWorld({2, 0.5f}), kGreen));
    EXPECT_TRUE(Near(ProbeWorld({-2, -3}), kGreen));
}

TEST_F(RenderDraw, MaterialOffsetScrollsARepeatedTexture) {
    // Four vertical stripes, drawn 4 units wide: one stripe per world unit.
    // The texture is clamped as loaded; the material file makes it repeat.
    auto tex = std::make_shared<Texture2D>(4, 1, false);
    const Color32 stripes[4] = {kRed, kGreen, kBlue, {255, 255, 255, 255}};
    for (int x = 0; x < 4; ++x) tex->SetPixel32(x, 0, stripes[x]);
    tex->filterMode = Texture2D::Filter::Point;
    tex->Apply();
    ASSERT_EQ(tex->wrapMode, Texture2D::Wrap::Clamp);
    GameObject* go = world.CreateGameObject("belt");
    go->transform().setLocalScale({1, 4, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->setSprite(Sprite::Create(tex, {0, 0, 4, 1}, {0.5f, 0.5f}, 1));
    auto file = FromJson<Material>(R"({"mainTextureOffset": [0, 0], "wrapMode": "Repeat"})");
    ASSERT_TRUE(file);
    sr->setSharedMaterial(std::make_shared<Material>(*file));

    struct Case { float offset; int firstStripe; };
    for (const Case& c : {Case{0, 0}, Case{0.25f, 1}, Case{1.5f, 2}, Case{-0.25f, 3}}) {
        sr->material().mainTextureOffset = {c.offset, 0};
        Draw();
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Near(ProbeWorld({-1.5f + float(i), 0}), stripes[(c.firstStripe + i) % 4]))
                << "offset " << c.offset << " unit " << i;
    }
    EXPECT_EQ(tex->wrapMode, Texture2D::Wrap::Repeat);
    // The instance belongs to this renderer alone.
    EXPECT_TRUE(sr->sharedMaterial()->mainTextureOffset == Vec2{});
}

TEST_F(RenderDraw, UploadsSendOnlyTheAppliedRegionAndRebuildMipmaps) {
    auto canvas = Solid(kRed, 256, 256);
    GameObject* go = world.CreateGameObject("canvas");
    go->transform().setLocalScale({4, 4, 1});
    go->AddComponent<SpriteRenderer>()->setSprite(Sprite::Create(canvas, {0, 0, 256, 256}, {0.5f, 0.5f}, 64));
    Draw();
    EXPECT_EQ(render->lastFrameStats().textureUploads, 1);
    EXPECT_EQ(render->lastFrameStats().uploadedTexels, 256 * 256);

    Draw();
    EXPECT_EQ(render->lastFrameStats().textureUploads, 0) << "unchanged textures are not sent again";

    // An 8 x 6 stroke just up and right of the centre.
    for (int y = 128; y < 134; ++y)
        for (int x = 128; x < 136; ++x) canvas->SetPixel32(x, y, kBlue);
    Draw();
    EXPECT_EQ(render->lastFrameStats().textureUploads, 0) << "nothing is sent before Apply";
    EXPECT_TRUE(Near(ProbeWorld({0.05f, 0.04f}), kRed));
    canvas->Apply();
    Draw();
    EXPECT_EQ(render->lastFrameStats().textureUploads, 1);
    EXPECT_EQ(render->lastFrameStats().uploadedTexels, 48);
    // One texel is 4 / 256 units (1.5625 screen pixels).
    EXPECT_TRUE(Near(ProbeWorld({0.05f, 0.04f}), kBlue));
    EXPECT_TRUE(Near(ProbeWorld({-0.5f, -0.5f}), kRed));

    // Mipmaps: a 64 x 64 texture drawn 8 pixels wide reads a small mip level,
    // which only shows a change when Apply rebuilds the levels.
    auto small = std::make_shared<Texture2D>(64, 64, true);
    std::vector<Color32> px(64 * 64, kRed);
    small->SetPixels32(px);
    small->Apply();
    GameObject* s = world.CreateGameObject("small");
    s->transform().setPosition({-4, 6, 0});
    s->AddComponent<SpriteRenderer>()->setSprite(Sprite::Create(small, {0, 0, 64, 64}, {0.5f, 0.5f}, 800));
    Draw();
    EXPECT_TRUE(Near(ProbeWorld({-4, 6}), kRed));
    std::fill(px.begin(), px.end(), kGreen);
    small->SetPixels32(px);
    small->Apply(false);
    Draw();
    EXPECT_TRUE(Near(ProbeWorld({-4, 6}), kRed)) << "the small levels are stale without a rebuild";
    small->Apply(true);
    Draw();
    EXPECT_TRUE(Near(ProbeWorld({-4, 6}), kGreen));
}

TEST_F(RenderDraw, OneAtlasIsOneDrawCallAndOverlaysDrawOnTop) {
    auto atlas = Solid({255, 255, 255, 255}, 64, 64);
    for (int i = 0; i < 20; ++i) {
        GameObject* go = world.CreateGameObject("s");
        go->transform().setPosition({float(i % 5) - 2, float(i / 5) - 2, 0});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->setSprite(Sprite::Create(atlas, {float(i % 4) * 16, float(i / 4 % 4) * 16, 16, 16}, {0.5f, 0.5f}, 32));
        sr->sortingOrder = i % 3;  // interleaved orders do not break the batch
        sr->setColor(Color(0, 0, 1, 1));
    }
    const int pass = RenderSystem::AddOverlayPass(0, [](DrawList& l) {
        // A red square in screen pixels at the bottom-left corner.
        const Color32 c{255, 0, 0, 255};
        const DrawVertex q[4] = {{{0, 0}, {}, c}, {{100, 0}, {}, c}, {{100, 100}, {}, c}, {{0, 100}, {}, c}};
        l.AddQuad(nullptr, q);
    });
    Square("under overlay", {-5.0f, -9.1f}, 1, Color::green(), 1000);
    Draw();
    RenderSystem::RemoveOverlayPass(pass);

    EXPECT_EQ(render->lastFrameStats().drawCalls, 3);  // the atlas, the green square, the overlay
    EXPECT_TRUE(Near(ProbeWorld({0, 0}), kBlue));
    EXPECT_TRUE(Near(Probe(50, 50), kRed));
    EXPECT_TRUE(Near(Probe(20, 95), kRed));
    EXPECT_TRUE(Near(Probe(50, 150), kBlack));
}
