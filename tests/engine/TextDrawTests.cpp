// Text drawn by the GPU renderer, headless: the pixels of a label are inside
// the bounds it reports, its letters where their quads say, outlines around
// them, pushed (bent) characters where they were pushed to, and UI text inside
// its rectangle.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/text/TextLabel.h"
#include "engine/text/UIText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "support/GlTestContext.h"

using namespace eng;
using rendertest::Near;

namespace {

constexpr Color32 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class TextDraw : public rendertest::RenderFixture {
protected:
    TextLabel* Label(const char* text, Vec2 pos, float size) {
        GameObject* go = world.CreateGameObject("Label");
        go->transform().setPosition({pos.x, pos.y, 0});
        auto* label = go->AddComponent<TextLabel>();
        label->setText(text);
        label->setFontSize(size);
        label->setColor(Color::red());
        return label;
    }
    // Screen pixel of a point in the label's text units.
    Vec2 ScreenOfText(const TextLabel& l, Vec3 p) const {
        return ScreenOf(l.transform().TransformPoint(p * (1 / TextLabel::kUnitsPerWorldUnit)).xy());
    }
    bool IsText(Vec2 s) const { return Probe(int(s.x), int(s.y)).r > 200; }
};

}  // namespace

TEST_F(TextDraw, PixelsLieInsideTheBoundsAndReachEachSide) {
    TextLabel* label = Label("HIT", {-1, 2}, 160);
    Draw();
    const Bounds b = label->bounds();
    const Vec2 lo = ScreenOf(b.min().xy()), hi = ScreenOf(b.max().xy());
    ASSERT_GT(hi.x - lo.x, 150);
    // Nothing red outside the box (2 px of slack for filtering at the edges).
    int outside = 0, inside = 0;
    for (int y = int(lo.y) - 40; y < int(hi.y) + 40; ++y)
        for (int x = int(lo.x) - 40; x < int(hi.x) + 40; ++x) {
            const bool in = x >= lo.x - 2 && x <= hi.x + 2 && y >= lo.y - 2 && y <= hi.y + 2;
            const bool red = Probe(x, y).r > 60;
            if (red) (in ? inside : outside)++;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 2000);
    // Ink touches every side of the box.
    auto rowHasInk = [&](int y) { for (int x = int(lo.x); x <= int(hi.x); ++x) if (Probe(x, y).r > 100) return true; return false; };
    auto colHasInk = [&](int x) { for (int y = int(lo.y); y <= int(hi.y); ++y) if (Probe(x, y).r > 100) return true; return false; };
    EXPECT_TRUE(rowHasInk(int(lo.y) + 1));
    EXPECT_TRUE(rowHasInk(int(hi.y) - 2));
    EXPECT_TRUE(colHasInk(int(lo.x) + 1));
    EXPECT_TRUE(colHasInk(int(hi.x) - 2));
    // The stem of the 'I' is solid text colour at the middle of its quad.
    const TextCharacterInfo& i = label->textInfo().characterInfo[1];
    const Vec2 mid = ScreenOfText(*label, (i.bottomLeft + i.topRight) * 0.5f);
    EXPECT_TRUE(Near(Probe(int(mid.x), int(mid.y)), kRed, 8));
}

TEST_F(TextDraw, OutlineSurroundsTheLettersAndPushedCharactersMove) {
    TextLabel* label = Label("I I", {0, 0}, 200);
    label->setOutlineWidth(10);
    label->setOutlineColor(Color::blue());
    TextInfo& info = label->textInfo();
    const TextCharacterInfo first = info.characterInfo[0];
    const TextCharacterInfo last = info.characterInfo[2];
    Draw();
    const Vec3 midFirst = (first.bottomLeft + first.topRight) * 0.5f;
    const Vec2 fill = ScreenOfText(*label, midFirst);
    const Vec2 ring = ScreenOfText(*label, Vec3(first.topRight.x + 5, midFirst.y, 0));
    const Vec2 beyond = ScreenOfText(*label, Vec3(first.topRight.x + 20, midFirst.y, 0));
    EXPECT_TRUE(Near(Probe(int(fill.x), int(fill.y)), kRed, 8));
    EXPECT_TRUE(Near(Probe(int(ring.x), int(ring.y)), kBlue, 8));
    EXPECT_TRUE(Near(Probe(int(beyond.x), int(beyond.y)), kBlack, 8));

    // Lift the second 'I' by 300 text units (3 world units) and push.
    auto& verts = info.meshInfo[std::size_t(last.materialIndex)].vertices;
    for (int k = 0; k < 4; ++k) verts[std::size_t(last.vertexIndex + k)].y += 300;
    const Vec3 midLast = (last.bottomLeft + last.topRight) * 0.5f;
    Draw();
    EXPECT_TRUE(Near(Probe(int(ScreenOfText(*label, midLast).x), int(ScreenOfText(*label, midLast).y)), kRed, 8));  // not pushed
    label->UpdateVertexData();
    Draw();
    const Vec2 oldAt = ScreenOfText(*label, midLast), newAt = ScreenOfText(*label, midLast + Vec3(0, 300, 0));
    EXPECT_TRUE(Near(Probe(int(oldAt.x), int(oldAt.y)), kBlack, 8));
    EXPECT_TRUE(Near(Probe(int(newAt.x), int(newAt.y)), kRed, 8));
    EXPECT_GT(ScreenOf(label->bounds().max().xy()).y, newAt.y);
}

TEST_F(TextDraw, UITextIsDrawnInsideItsRectangleWhereItsCharactersSay) {
    GameObject* canvasGo = world.CreateGameObject("Canvas", nullptr, &RectTransform::StaticType());
    canvasGo->AddComponent<Canvas>();
    GameObject* go = world.CreateGameObject("Label", &canvasGo->transform(), &RectTransform::StaticType());
    auto& rt = static_cast<RectTransform&>(go->transform());
    rt.setSizeDelta({400, 300});
    rt.setAnchoredPosition({-200, 300});  // centre at screen (340, 1260): x 140..540, y 1110..1410
    auto* text = go->AddComponent<UIText>();
    text->setFontSize(90);
    text->setAlignment(TextAlignment::TopLeft);
    text->setColor(Color::red());
    text->setText("HI HI HI HI");  // wraps inside 400 units
    Draw();

    const TextInfo& info = text->textInfo();
    ASSERT_GE(info.lineCount, 2);
    int inside = 0, outside = 0;
    for (int y = 1000; y < 1520; ++y)
        for (int x = 40; x < 640; ++x) {
            if (Probe(x, y).r < 60) continue;
            (x >= 138 && x <= 542 && y >= 1108 && y <= 1412 ? inside : outside)++;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 2000);
    // The middle of each 'I' stem is solid text colour: local (0,0) is the rect's pivot, at (340, 1260).
    for (const TextCharacterInfo& c : info.characterInfo) {
        if (c.character != U'I') continue;
        const Vec3 mid = (c.bottomLeft + c.topRight) * 0.5f;
        EXPECT_TRUE(Near(Probe(int(340 + mid.x), int(1260 + mid.y)), kRed, 8)) << "line " << c.lineNumber;
    }
}
