// UI pixels drawn by the GPU renderer, headless: filled images at 25 %, 50 %
// and radial, canvases over the world and over each other, group alpha, a
// camera canvas. Probe points only, no stored images.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "support/GlTestContext.h"

using namespace eng;
using rendertest::Near;

namespace {

constexpr Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class UIDraw : public rendertest::RenderFixture {
protected:
    Canvas& MakeCanvas(const char* name, int order = 0) {
        GameObject* go = world.CreateGameObject(name, nullptr, &RectTransform::StaticType());
        auto* c = go->AddComponent<Canvas>();
        c->sortingOrder = order;
        return *c;
    }
    // A 200 x 200 image centred at a screen point (the canvas is unscaled).
    Image& Box(Canvas& canvas, Vec2 centre, Color color, Vec2 size = {200, 200}) {
        GameObject* go = world.CreateGameObject("Box", &canvas.transform(), &RectTransform::StaticType());
        auto& rt = static_cast<RectTransform&>(go->transform());
        rt.setSizeDelta(size);
        rt.setAnchoredPosition(centre - Vec2{540, 960});
        auto* img = go->AddComponent<Image>();
        img->setColor(color);
        return *img;
    }
    static void Fill(Image& img, Image::FillMethod m, int origin, float amount) {
        img.imageType = Image::Type::Filled;
        img.fillMethod = m;
        img.fillOrigin = origin;
        img.setFillAmount(amount);
    }
};

}  // namespace

TEST_F(UIDraw, FilledImagesDrawTheirAmount) {
    Canvas& canvas = MakeCanvas("Canvas");
    Fill(Box(canvas, {270, 1500}, Color::red()), Image::FillMethod::Horizontal, 0, 0.25f);   // x 170..220
    Fill(Box(canvas, {810, 1500}, Color::green()), Image::FillMethod::Vertical, 0, 0.5f);    // y 1400..1500
    Fill(Box(canvas, {270, 700}, Color::blue()), Image::FillMethod::Radial360, 0, 0.25f);    // bottom-left quarter
    Fill(Box(canvas, {810, 700}, Color::red()), Image::FillMethod::Radial360, 0, 0.5f);      // left half
    Draw();

    struct Point {
        int x, y;
        Color32 want;
    };
    const Point probes[] = {
        {180, 1500, kRed},   {215, 1450, kRed},   {230, 1500, kBlack}, {360, 1500, kBlack},
        {810, 1410, kGreen}, {760, 1490, kGreen}, {810, 1510, kBlack}, {810, 1590, kBlack},
        {220, 650, kBlue},   {260, 610, kBlue},   {320, 650, kBlack},  {220, 750, kBlack}, {320, 750, kBlack},
        {760, 650, kRed},    {760, 750, kRed},    {860, 650, kBlack},  {860, 750, kBlack},
    };
    for (const Point& p : probes) EXPECT_TRUE(Near(Probe(p.x, p.y), p.want)) << "at " << p.x << "," << p.y;
}

TEST_F(UIDraw, CanvasesDrawOverTheWorldInTheirOrderWithGroupAlpha) {
    // A world sprite under everything.
    auto white = std::make_shared<Texture2D>(4, 4, false);
    white->SetPixels32(std::vector<Color32>(16, Color32{255, 255, 255, 255}));
    white->Apply();
    GameObject* sq = world.CreateGameObject("World square");
    sq->transform().setLocalScale({6, 6, 1});
    auto* sr = sq->AddComponent<SpriteRenderer>();
    sr->setSprite(Sprite::Create(white, {0, 0, 4, 4}, {0.5f, 0.5f}, 4));
    sr->setColor(Color::red());
    sr->sortingOrder = 1000;  // sorting orders of the world never lift it over the UI

    Canvas& top = MakeCanvas("Top", 3);     // made first, drawn last
    Canvas& under = MakeCanvas("Under", 1);
    Box(under, {540, 960}, Color::blue(), {400, 400});
    Box(top, {640, 960}, Color::green(), {200, 200});
    Image& faded = Box(under, {540, 1400}, Color::green(), {200, 200});
    faded.gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    Draw();

    EXPECT_TRUE(Near(Probe(440, 960), kBlue));         // UI over the world
    EXPECT_TRUE(Near(Probe(700, 960), kGreen));        // the higher canvas on top
    EXPECT_TRUE(Near(Probe(540, 1200), kRed));         // the world where no UI is
    EXPECT_TRUE(Near(Probe(540, 1400), Color32{0, 128, 0, 255}, 4));  // half green over black

    top.sortingOrder = 0;  // now beneath the other canvas: the green box is hidden
    Draw();
    EXPECT_TRUE(Near(Probe(700, 960), kBlue));
}

TEST_F(UIDraw, CameraCanvasAndRawImageDrawWhereTheirRectsAre) {
    Canvas& canvas = MakeCanvas("Canvas");
    canvas.renderMode = Canvas::RenderMode::ScreenSpaceCamera;
    canvas.worldCamera = Camera::main();
    canvas.planeDistance = 1;

    // A 2 x 1 texture, left texel red and right texel blue, shown through its right half only.
    auto tex = std::make_shared<Texture2D>(2, 1, false);
    tex->filterMode = Texture2D::Filter::Point;
    tex->SetPixels32(std::vector<Color32>{kRed, kBlue});
    tex->Apply();
    GameObject* go = world.CreateGameObject("Logo", &canvas.transform(), &RectTransform::StaticType());
    auto& rt = static_cast<RectTransform&>(go->transform());
    rt.setSizeDelta({300, 100});
    rt.setAnchoredPosition({-200, 500});  // centre (340, 1460)
    auto* raw = go->AddComponent<RawImage>();
    raw->setTexture(tex);
    raw->uvRect = {0.5f, 0, 0.5f, 1};
    Draw();

    EXPECT_TRUE(Near(Probe(200, 1420), kBlue));
    EXPECT_TRUE(Near(Probe(480, 1500), kBlue));
    EXPECT_TRUE(Near(Probe(340, 1530), kBlack));
    EXPECT_TRUE(Near(Probe(180, 1460), kBlack));
}
