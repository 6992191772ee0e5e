// CPU side of drawing: sprites, draw order, camera conversions and the
// batching of the frame's draw lists (no GL needed).
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "support/ScopedGlobals.h"

using namespace eng;

namespace {

// The rectangle starts at (28, 14) rather than the corner, so a uv or clipping mistake that drops
// the offset shows up. Each call makes a texture of its own, so sprites from two calls cannot
// share a batch.
std::shared_ptr<Sprite> MakeSprite(int w = 100, int h = 50, Vec2 pivot = {0.5f, 0.5f}) {
    return Sprite::Create(std::make_shared<Texture2D>(256, 128), {28, 14, float(w), float(h)}, pivot);
}

// `z` is a local position: for a child it counts from the parent, not from the world origin.
SpriteRenderer* AddSprite(World& world, const char* name, int order, Transform* parent = nullptr, float z = 0) {
    GameObject* go = world.CreateGameObject(name, parent);
    go->transform().setLocalPosition({0, 0, z});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sortingOrder = order;
    sr->setSprite(MakeSprite());
    return sr;
}

std::vector<std::string> Names(const std::vector<Renderer*>& rs) {
    std::vector<std::string> out;
    for (auto* r : rs) out.push_back(r->gameObject().name);
    return out;
}

}  // namespace

TEST(RenderSprite, CreateGivesBoundsUvAndPivot) {
    auto s = MakeSprite(100, 50, {0.5f, 0.5f});
    EXPECT_EQ(s->rect(), (Rect{28, 14, 100, 50}));
    EXPECT_EQ(s->pivot(), (Vec2{50, 25}));
    // At 100 texels per world unit the sprite measures 1 by 0.5 units, and extents are half of
    // that.
    EXPECT_EQ(s->bounds().extents, (Vec3{0.5f, 0.25f, 0}));
    EXPECT_EQ(s->bounds().center, Vec3::zero());
    const Vec4 uv = s->uv();
    // uv holds the low corner in x and y and the high corner in z and w. The top edge is texel 14
    // + 50 = 64 of 128, hence 0.5 in w.
    EXPECT_FLOAT_EQ(uv.x, 28.f / 256);
    EXPECT_FLOAT_EQ(uv.w, 64.f / 128);
    // A bottom-left pivot moves the centre up and right.
    auto corner = MakeSprite(100, 50, {0, 0});
    EXPECT_EQ(corner->bounds().center, (Vec3{0.5f, 0.25f, 0}));
    EXPECT_EQ(corner->pivotNormalized(), Vec2::zero());
    // The rectangle is clipped to the texture; an empty one is refused.
    auto clipped = Sprite::Create(std::make_shared<Texture2D>(8, 8), {4, 4, 10, 10});
    // The request reaches texel 14 in a texture of 8, so 4 texels are left on each axis from the
    // start at 4.
    EXPECT_EQ(clipped->rect(), (Rect{4, 4, 4, 4}));
    // Starting at x = 9, the rectangle lies wholly past the right edge, and clipping leaves no
    // width.
    EXPECT_THROW(Sprite::Create(std::make_shared<Texture2D>(8, 8), {9, 0, 4, 4}), std::invalid_argument);
    EXPECT_THROW(Sprite::Create(nullptr, {0, 0, 4, 4}), std::invalid_argument);
}

TEST(RenderSprite, NamedSpritesGoThroughTheResolver) {
    const testkit::ScopedSpriteResolver keep(nullptr);  // the atlas resolver comes back after the test
    std::string err;
    EXPECT_FALSE(Assets::Load<Sprite>("ui/none", err));
    EXPECT_NE(err.find("ui/none"), std::string::npos) << err;

    auto known = MakeSprite();
    // The resolver refers to `known`, a local of this test, so it must not stay installed
    // afterwards; `keep` takes it out again.
    Sprite::SetNamedResolver([&](const std::string& name, std::string& e) -> std::shared_ptr<Sprite> {
        if (name == "ui/button") return known;
        e = "no atlas sprite '" + name + "'";
        return nullptr;
    });
    // With the cache emptied, the next load has to ask the new resolver instead of returning
    // something remembered.
    Assets::ClearCache();
    EXPECT_EQ(Assets::Load<Sprite>("ui/button", err), known);
    err.clear();
    EXPECT_FALSE(Assets::Load<Sprite>("ui/other", err));
    // The resolver's own text reaches the caller unchanged, hence the exact comparison.
    EXPECT_EQ(err, "no atlas sprite 'ui/other'");
}

TEST(RenderOrder, SortingOrderThenDepthThenHierarchy) {
    World world;
    auto* a = AddSprite(world, "a", 0);
    auto* back = AddSprite(world, "back", -5);
    auto* child = AddSprite(world, "child", 0, &a->transform());
    auto* far = AddSprite(world, "far", 0, nullptr, 1);
    auto* b = AddSprite(world, "b", 0);
    auto* top = AddSprite(world, "top", 100);
    auto* hidden = AddSprite(world, "hidden", 50);
    // There are two ways to drop out of the list: here the component is disabled, while "off"
    // below has an enabled renderer on an inactive object.
    hidden->setEnabled(false);
    GameObject* off = world.CreateGameObject("off");
    off->AddComponent<SpriteRenderer>()->setSprite(MakeSprite());
    off->SetActive(false);

    // Orders -5 and 100 take the two ends. Among the zeros the greater z goes first, so "far"
    // leads; the rest tie on depth too and follow the hierarchy depth first, which puts "child"
    // right after its parent and before the next root "b".
    const std::vector<std::string> want = {"back", "far", "a", "child", "b", "top"};
    EXPECT_EQ(Names(RenderSystem::SortedRenderers(world)), want);

    // DrawsBefore agrees with the sorted list pair by pair, both ways.
    const std::vector<Renderer*> order = {back, far, a, child, b, top};
    // The pairs with i == j matter as well: a renderer must not draw before itself, or the
    // comparison would be no strict ordering and unfit for a sort.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = 0; j < order.size(); ++j)
            EXPECT_EQ(Renderer::DrawsBefore(*order[i], *order[j]), i < j) << want[i] << " vs " << want[j];

    // Moving a sibling changes the tie-break.
    b->transform().SetSiblingIndex(0);
    EXPECT_TRUE(Renderer::DrawsBefore(*b, *a));
    // "child" is placed by its root: once "b" precedes "a", it precedes the whole subtree of "a".
    EXPECT_TRUE(Renderer::DrawsBefore(*b, *child));
}

TEST(RenderCamera, ConvertsBetweenScreenAndWorld) {
    World world;
    GameObject* go = world.CreateGameObject("Main Camera");
    go->tag = "MainCamera";
    go->transform().setPosition({2, -1, -10});
    auto* cam = go->AddComponent<Camera>();
    GameObject* other = world.CreateGameObject("Other");
    other->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam);
    EXPECT_FLOAT_EQ(cam->aspect(), 1080.f / 1920.f);

    // Size 9.6: 100 screen pixels per world unit, centre of the screen at the camera.
    EXPECT_EQ(cam->ScreenToWorldPoint({540, 960, 10}), (Vec3{2, -1, 0}));
    // From the screen centre, (0 - 540) / 100 + 2 = -3.4 and (0 - 960) / 100 - 1 = -10.6. The z
    // passed in is the distance from the camera, so -10 + 10 gives 0.
    EXPECT_EQ(cam->ScreenToWorldPoint({0, 0, 10}), (Vec3{-3.4f, -10.6f, 0}));
    EXPECT_EQ(cam->WorldToScreenPoint({3, 0, 0}), (Vec3{640, 1060, 10}));
    cam->orthographicSize = 4.8f;  // zoomed in twice
    // Half the size means 200 pixels per unit: 540 + (3 - 2) * 200 = 740 and 960 + (0 + 1) * 200 =
    // 1160. Depth does not depend on the zoom.
    EXPECT_EQ(cam->WorldToScreenPoint({3, 0, 0}), (Vec3{740, 1160, 10}));
    const Vec3 back = cam->ScreenToWorldPoint(cam->WorldToScreenPoint({-1.25f, 7.5f, 3}));
    EXPECT_EQ(back, (Vec3{-1.25f, 7.5f, 3}));

    // Without the tag the first enabled camera is main; none: null.
    go->tag = "Untagged";
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), other->GetComponent<Camera>());
    other->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST(RenderCamera, TheValidatorRefusesASizeThatShowsNothing) {
    SceneLoadOptions opt;
    opt.runValidateHooks = true;
    // Zero is the boundary and must be refused along with negative sizes.
    for (const char* size : {"0", "-3"}) {
        World world;
        const std::string text = std::string(R"({"objects": [{"name": "Cam", "components": [)") +
                                 R"({"type": "Camera", "fields": {"orthographicSize": )" + size + "}}]}]}";
        const auto r = SceneLoader::LoadText(text, "scenes/cam.json", world, opt);
        ASSERT_FALSE(r.ok()) << size;
        EXPECT_NE(FormatErrors(r.errors).find("field 'orthographicSize': must be greater than 0"),
                  std::string::npos)
            << FormatErrors(r.errors);
    }
}

TEST(RenderBatch, BreaksOnlyOnTextureBlendOrMask) {
    auto atlas = std::make_shared<Texture2D>(64, 64);
    auto other = std::make_shared<Texture2D>(8, 8);
    auto s1 = Sprite::Create(atlas, {0, 0, 32, 32});
    auto s2 = Sprite::Create(atlas, {32, 32, 32, 32});
    auto s3 = Sprite::Create(other, {0, 0, 8, 8});
    DrawList list;
    const Mat4 id;
    list.AddSprite(*s1, id, Color::white());
    list.AddSprite(*s2, id, Color::red());  // same atlas, other colour: same batch
    list.AddSprite(*s3, id, Color::white());
    list.AddSprite(*s3, id, Color::white(), BlendMode::Additive);
    list.SetMaskInteraction(MaskInteraction::VisibleInsideMask);
    list.AddSprite(*s3, id, Color::white(), BlendMode::Additive);
    // s1 and s2 share the first batch; then the texture, the blend mode and the mask interaction
    // change one at a time, each opening one more.
    ASSERT_EQ(list.batches().size(), 4u);
    // Two quads of two triangles each: 2 * 6 indices.
    EXPECT_EQ(list.batches()[0].indexCount, 12u);
    EXPECT_EQ(list.batches()[0].texture, atlas);
    EXPECT_EQ(list.batches()[3].mask, MaskInteraction::VisibleInsideMask);
    EXPECT_EQ(list.vertices().size(), 20u);

    // The sprite quad: pivot at the transform, uv from the atlas rectangle.
    DrawList one;
    one.AddSprite(*s2, Mat4::TRS({1, 2, 0}, Quat::identity(), {2, 2, 1}), Color::white(), BlendMode::Alpha, {0.25f, 0},
                  {1, 1});
    const auto& v = one.vertices();
    // 32 texels are 0.32 units, doubled by the scale to 0.64, so the corners lie 0.32 from the
    // centre (1, 2). Vertices 0 and 2 are opposite corners, bottom left and top right.
    EXPECT_EQ(v[0].position, (Vec2{1 - 0.32f, 2 - 0.32f}));
    EXPECT_EQ(v[2].position, (Vec2{1 + 0.32f, 2 + 0.32f}));
    // s2 covers u from 0.5 to 1, and the offset of 0.25 shifts both ends. The result may pass 1;
    // it is not wrapped here.
    EXPECT_EQ(v[0].uv, (Vec2{0.75f, 0.5f}));
    EXPECT_EQ(v[2].uv, (Vec2{1.25f, 1.0f}));

    // Bad indices are refused whole.
    DrawList bad;
    const DrawVertex tri[3] = {};
    // Three vertices allow indices 0 to 2, so 3 is out of range and not even the vertices are
    // kept.
    const uint32_t idx[3] = {0, 1, 3};
    bad.AddTriangles(nullptr, tri, idx);
    EXPECT_TRUE(bad.empty());
}

TEST(RenderBatch, FrameGetsMasksSceneAndOverlaysApart) {
    World world;
    AddSprite(world, "plain", 0);
    auto* inside = AddSprite(world, "inside", 1);
    inside->maskInteraction = MaskInteraction::VisibleInsideMask;
    GameObject* m = world.CreateGameObject("mask");
    auto* mask = m->AddComponent<SpriteMask>();
    mask->setSprite(MakeSprite());
    mask->alphaCutoff = 0.5f;
    int calls = 0;
    // Registered first but with the higher order, this pass must run second: 1 from the early pass
    // plus 10 makes 11. Run first, it would see 10.
    const int late = RenderSystem::AddOverlayPass(10, [&](DrawList& l) { calls += 10; EXPECT_EQ(calls, 11); });
    const int early = RenderSystem::AddOverlayPass(-1, [&](DrawList& l) {
        ++calls;
        const DrawVertex q[4] = {};
        l.AddQuad(nullptr, q);
    });

    DrawList masks, scene, overlay;
    // The count takes in the mask along with the two sprites, but not the overlay passes.
    EXPECT_EQ(RenderSystem::BuildFrame(world, masks, scene, overlay), 3);
    ASSERT_EQ(masks.batches().size(), 1u);
    EXPECT_FLOAT_EQ(masks.batches()[0].maskAlphaCutoff, 0.5f);
    ASSERT_EQ(scene.batches().size(), 2u);
    EXPECT_EQ(scene.batches()[0].mask, MaskInteraction::None);
    EXPECT_EQ(scene.batches()[1].mask, MaskInteraction::VisibleInsideMask);
    // The cutoff belongs to the mask's own batch; a sprite merely clipped by the mask carries -1.
    EXPECT_EQ(scene.batches()[1].maskAlphaCutoff, -1);
    EXPECT_EQ(overlay.batches().size(), 1u);
    EXPECT_EQ(calls, 11);
    // Passes are registered with RenderSystem, not with this world, and both lambdas refer to the
    // local `calls`, so they have to be removed before the test returns.
    RenderSystem::RemoveOverlayPass(early);
    RenderSystem::RemoveOverlayPass(late);
    // The same lists are passed again, so an empty overlay also shows that BuildFrame discards
    // what the previous frame left in them.
    RenderSystem::BuildFrame(world, masks, scene, overlay);
    EXPECT_TRUE(overlay.empty());
}
