// Canvases: the scaler's factor for other screens, what a canvas draws in
// screen pixels (hierarchy order, group alpha, canvas order), and a canvas
// standing in a camera's view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"

using namespace eng;

namespace {

// Screen-space bounds of the vertices [first, first + count) of a draw list.
Rect ScreenBounds(const DrawList& d, std::size_t first = 0, std::size_t count = SIZE_MAX) {
    const auto& v = d.vertices();
    count = std::min(count, v.size() - first);
    Vec2 mn = v[first].position, mx = mn;
    for (std::size_t i = first; i < first + count; ++i) {
        mn = {std::min(mn.x, v[i].position.x), std::min(mn.y, v[i].position.y)};
        mx = {std::max(mx.x, v[i].position.x), std::max(mx.y, v[i].position.y)};
    }
    return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

void ExpectRect(Rect got, Rect want, float tol = 1e-2f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.width, want.width, tol);
    EXPECT_NEAR(got.height, want.height, tol);
}

class UICanvasTest : public ::testing::Test {
protected:
    void SetUp() override { InputSystem::instance().Reset(); }
    void TearDown() override { InputSystem::instance().Reset(); }

    Canvas& MakeCanvas(const char* name, int order = 0) {
        GameObject* go = w.CreateGameObject(name, nullptr, &RectTransform::StaticType());
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        return *c;
    }
    Image& Child(const char* name, Transform& parent, Vec2 anchored, Vec2 size, Color color = Color::white()) {
        GameObject* go = w.CreateGameObject(name, &parent, &RectTransform::StaticType());
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(anchored);
        auto* img = go->AddComponent<Image>();
        img->setColor(color);
        return *img;
    }
    World w;
};

}  // namespace

TEST_F(UICanvasTest, TheScalerKeepsTheReferenceLayoutOnOtherScreens) {
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    const Case cases[] = {
        {1080, 1920, 0, 1},      {540, 960, 0, 0.5f},  {1080, 2400, 0, 1}, {1080, 2400, 1, 1.25f},
        {2160, 1920, 0.5f, std::sqrt(2.f)},
    };
    Canvas& canvas = MakeCanvas("Canvas");
    auto* scaler = canvas.gameObject().AddComponent<CanvasScaler>();
    // Anchored to the top-right corner, 100 units in from each side.
    Image& badge = Child("Badge", canvas.transform(), {-100, -100}, {100, 100});
    static_cast<RectTransform&>(badge.transform()).SetAnchors({1, 1}, {1, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        InputSystem::instance().SetScreenSize(c.w, c.h);
        scaler->matchWidthOrHeight = c.match;
        canvas.UpdateLayout();
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-4f);
        ExpectRect(canvas.rectTransform()->rect(), {-c.w / c.scale / 2, -c.h / c.scale / 2, c.w / c.scale, c.h / c.scale}, 0.05f);
        const float s = c.scale;
        ExpectRect(static_cast<RectTransform&>(badge.transform()).screenRect(),
                   {c.w - 150 * s, c.h - 150 * s, 100 * s, 100 * s}, 0.05f);
    }
}

TEST_F(UICanvasTest, CanvasesDrawInHierarchyOrderWithGroupAlphaAndInCanvasOrder) {
    Canvas& front = MakeCanvas("Front", 2);
    Canvas& back = MakeCanvas("Back", -1);
    Image& panel = Child("Panel", back.transform(), {0, 0}, {400, 400}, {0, 0, 1, 1});
    Child("Icon", panel.transform(), {0, 0}, {100, 100}, {1, 0, 0, 1});
    Child("Label", front.transform(), {0, 600}, {300, 80}, {0, 1, 0, 0.5f});
    panel.gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;

    DrawList list;
    UIRenderer::DrawWorld(w, list);
    // Back canvas first (panel, then its child), the front canvas after.
    ASSERT_EQ(list.vertices().size(), 12u);
    ExpectRect(ScreenBounds(list, 0, 4), {340, 760, 400, 400});
    ExpectRect(ScreenBounds(list, 4, 4), {490, 910, 100, 100});
    ExpectRect(ScreenBounds(list, 8, 4), {390, 1520, 300, 80});
    EXPECT_EQ(list.vertices()[0].color, (Color32{0, 0, 255, 128}));  // group alpha
    EXPECT_EQ(list.vertices()[4].color, (Color32{255, 0, 0, 128}));  // nested in the group
    EXPECT_EQ(list.vertices()[8].color, (Color32{0, 255, 0, 128}));  // its own alpha
    // One batch: untextured quads share the white texture.
    EXPECT_EQ(list.batches().size(), 1u);

    // A group at alpha 0, an inactive child or a disabled canvas draws nothing.
    panel.gameObject().GetComponent<CanvasGroup>()->alpha = 0;
    front.gameObject().transform().GetChild(0)->gameObject().SetActive(false);
    list.Clear();
    UIRenderer::DrawWorld(w, list);
    EXPECT_TRUE(list.empty());

    // The render system's overlay pass draws the same.
    panel.gameObject().GetComponent<CanvasGroup>()->alpha = 1;
    back.setEnabled(false);
    DrawList masks, scene, overlay;
    RenderSystem::BuildFrame(w, masks, scene, overlay);
    EXPECT_TRUE(overlay.empty());
    back.setEnabled(true);
    RenderSystem::BuildFrame(w, masks, scene, overlay);
    EXPECT_EQ(overlay.vertices().size(), 8u);
}

TEST_F(UICanvasTest, ACameraCanvasStandsInTheCameraViewAndFollowsIt) {
    GameObject* camGo = w.CreateGameObject("Main Camera");
    camGo->tag = "MainCamera";
    auto* cam = camGo->AddComponent<Camera>();
    camGo->transform().setPosition({3, 1, -10});

    Canvas& canvas = MakeCanvas("Canvas");
    canvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = cam;
    canvas.planeDistance = 5;
    Image& img = Child("Marker", canvas.transform(), {100, 0}, {100, 100});
    canvas.UpdateLayout();

    // 100 canvas units are one world unit at orthographicSize 9.6 (1920 px = 19.2 units).
    auto& rt = static_cast<RectTransform&>(img.transform());
    Vec3 centre = rt.position();
    EXPECT_NEAR(centre.x, 4, 1e-4f);
    EXPECT_NEAR(centre.y, 1, 1e-4f);
    EXPECT_NEAR(centre.z, -5, 1e-4f);
    EXPECT_NEAR(rt.worldCorners()[2].x - rt.worldCorners()[0].x, 1, 1e-4f);
    // On screen it is where an overlay canvas would put it.
    ExpectRect(rt.screenRect(), {590, 910, 100, 100});
    EXPECT_EQ(EventSystem::For(w)->Raycast({640, 960}), &img);

    // The camera moves (a shake): the canvas follows at the next layout.
    camGo->transform().setPosition({-2, 0, -10});
    w.Tick(1.0 / 60);
    EXPECT_NEAR(rt.position().x, -1, 1e-4f);
    ExpectRect(rt.screenRect(), {590, 910, 100, 100});
    DrawList list;
    UIRenderer::DrawCanvas(canvas, list);
    ExpectRect(ScreenBounds(list), {590, 910, 100, 100});

    // Without its camera the canvas falls back to the overlay mapping.
    cam->setEnabled(false);
    canvas.UpdateLayout();
    EXPECT_NEAR(rt.position().x, 640, 1e-3f);
    ExpectRect(rt.screenRect(), {590, 910, 100, 100});
}
