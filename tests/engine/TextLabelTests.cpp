// World and UI text labels: scene fields, the text-changed notice, drawing
// through the draw list and UI mesh, and edited characters being drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/scene/SceneLoader.h"
#include "engine/text/Font.h"
#include "engine/text/TextChanged.h"
#include "engine/text/TextLabel.h"
#include "engine/text/UIText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

// Records every text-changed notice while it lives.
struct NoticeLog {
    NoticeLog() : id(TextChanged::Subscribe([this](Object* o) { labels.push_back(o); })) {}
    ~NoticeLog() { TextChanged::Unsubscribe(id); }
    int id;
    std::vector<Object*> labels;
};

const char* kLabelScene = R"({"objects": [{
  "name": "Title", "transform": {"position": [1, 2, 0]},
  "components": [{"type": "TextLabel", "fields": {
    "text": "Level 3", "fontSize": 60, "color": "#FFCC00", "alignment": "BottomLeft",
    "outlineWidth": 4, "outlineColor": "#102030", "characterSpacing": 2, "sortingOrder": 5}}]}]})";

UIText* MakeUIText(World& world, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    GameObject* canvasGo = world.CreateGameObject("Canvas", nullptr, &RectTransform::StaticType());
    canvasGo->AddComponent<Canvas>();
    GameObject* go = world.CreateGameObject("Label", &canvasGo->transform(), &RectTransform::StaticType());
    auto* rt = dynamic_cast<RectTransform*>(&go->transform());
    rt->setPivot(pivot);
    rt->setSizeDelta(size);
    return go->AddComponent<UIText>();
}

}  // namespace

TEST(TextLabel, SceneFieldsSetTheLabel) {
    World world;
    SceneLoadResult r = SceneLoader::LoadText(kLabelScene, "label.json", world, {});
    ASSERT_TRUE(r.ok()) << FormatErrors(r.errors);
    auto* label = r.roots[0]->GetComponent<TextLabel>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Level 3");
    EXPECT_EQ(label->fontSize(), 60);
    EXPECT_EQ(label->color(), Color(1, 0.8f, 0, 1));
    EXPECT_EQ(label->alignment(), TextAlignment::BottomLeft);
    EXPECT_EQ(label->outlineWidth(), 4);
    EXPECT_EQ(label->characterSpacing(), 2);
    EXPECT_EQ(label->sortingOrder, 5);
    // No font named: the game font.
    ASSERT_TRUE(label->mesh().atlas());
    EXPECT_EQ(label->textInfo().characterCount, 7);
    // BottomLeft: the block's bottom-left sits on the object's origin.
    const TextInfo& info = label->textInfo();
    EXPECT_NEAR(info.characterInfo[0].origin.x, 0, 1e-4f);
    EXPECT_NEAR(info.characterInfo[0].descender, 0, 1e-4f);
}

TEST(TextLabel, BadFieldsAreReportedByFieldAndFile) {
    struct Case { const char* fields; const char* field; const char* words; };
    const Case cases[] = {
        {R"("fontSize": 0)", "fontSize", "must be in (0, "},
        {R"("fontSize": -12)", "fontSize", "(is -12)"},
        {R"("outlineWidth": -1)", "outlineWidth", "must be at least 0 (is -1)"},
        {R"("wrapWidth": -5)", "wrapWidth", "must be at least 0 (is -5)"},
        {R"("font": "fonts/NoSuchFont.ttf")", "font", "fonts/NoSuchFont.ttf"},
        {R"("alignment": "Sideways")", "alignment", "Sideways"},
    };
    for (const Case& c : cases) {
        World world;
        const std::string text = std::string(R"({"objects": [{"name": "L", "components": [{"type": "TextLabel", "fields": {)") + c.fields + "}}]}]}";
        SceneLoadOptions opt;
        opt.runValidateHooks = true;
        LogCapture quiet;
        SceneLoadResult r = SceneLoader::LoadText(text, "bad.json", world, opt);
        ASSERT_FALSE(r.ok()) << c.fields;
        const std::string all = FormatErrors(r.errors);
        EXPECT_EQ(r.errors[0].field, c.field) << all;
        EXPECT_EQ(r.errors[0].file, "bad.json");
        EXPECT_NE(all.find(c.words), std::string::npos) << all;
    }
}

TEST(TextLabel, BadSizeSetInCodeLogsTheLabelAndDrawsNothing) {
    World world;
    GameObject* go = world.CreateGameObject("Score");
    auto* label = go->AddComponent<TextLabel>();
    label->setText("12");
    label->setFontSize(std::nanf(""));
    LogCapture log;
    DrawList list;
    label->Draw(list);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(log.ContainsError("Text 'Score': font size NaN"));
    label->setFontSize(40);
    label->Draw(list);
    EXPECT_FALSE(list.empty());
}

TEST(TextChanged, SentOncePerChangeWithTheLabel) {
    World world;
    GameObject* go = world.CreateGameObject("World");
    auto* label = go->AddComponent<TextLabel>();
    UIText* ui = MakeUIText(world, {300, 80});

    NoticeLog log;
    label->setText("3");
    ui->setText("3");
    ASSERT_EQ(log.labels.size(), 2u);
    EXPECT_EQ(log.labels[0], label);
    EXPECT_EQ(log.labels[1], ui);

    // The same text again, rebuilds, pushes and restyling are not text changes.
    label->setText("3");
    ui->setText("3");
    label->ForceMeshUpdate();
    label->UpdateVertexData();
    label->setColor(Color::red());
    label->setFontSize(50);
    ui->setColor(Color::red());
    EXPECT_EQ(log.labels.size(), 2u);

    // Emptying, then a new text: two changes.
    label->setText("");
    label->setText("Go!");
    EXPECT_EQ(log.labels.size(), 4u);
}

TEST(TextChanged, HandlersSeeTheNewTextAndMayUnsubscribeDuringTheNotice) {
    World world;
    auto* label = world.CreateGameObject("L")->AddComponent<TextLabel>();
    label->setText("ab");

    int seenCount = -1;
    int laterCalls = 0;
    int later = 0;
    const int first = TextChanged::Subscribe([&](Object* o) {
        auto* l = static_cast<TextLabel*>(o);
        l->ForceMeshUpdate();
        seenCount = l->textInfo().characterCount;
        TextChanged::Unsubscribe(later);  // removed before its turn: not called
    });
    later = TextChanged::Subscribe([&](Object*) { ++laterCalls; });
    label->setText("abcd");
    TextChanged::Unsubscribe(first);
    EXPECT_EQ(seenCount, 4);
    EXPECT_EQ(laterCalls, 0);
    label->setText("x");  // nobody listens any more
    EXPECT_EQ(seenCount, 4);
}

TEST(TextLabel, DrawsItsQuadsInWorldUnitsOutlinesFirst) {
    World world;
    GameObject* go = world.CreateGameObject("Label");
    go->transform().setPosition({2, -1, 0});
    go->transform().setLocalScale({2, 2, 1});
    auto* label = go->AddComponent<TextLabel>();
    label->setText("Hi!");
    label->setFontSize(80);
    label->setOutlineWidth(5);

    DrawList list;
    label->Draw(list);
    const TextInfo& info = label->textInfo();
    ASSERT_EQ(info.characterCount, 3);
    const auto& v = list.vertices();
    ASSERT_EQ(v.size(), 3u * 4u * 2u);  // three glyphs, each an outline quad and a fill quad
    // Fills come after every outline; corners follow BL, BR, TR, TL.
    for (int c = 0; c < 3; ++c) {
        const TextCharacterInfo& ci = info.characterInfo[static_cast<std::size_t>(c)];
        const std::size_t f = 12 + static_cast<std::size_t>(c) * 4;
        const Vec2 bl = Vec2(2, -1) + ci.bottomLeft.xy() * (2.f / TextLabel::kUnitsPerWorldUnit);
        const Vec2 tr = Vec2(2, -1) + ci.topRight.xy() * (2.f / TextLabel::kUnitsPerWorldUnit);
        EXPECT_NEAR(v[f].position.x, bl.x, 1e-4f);
        EXPECT_NEAR(v[f].position.y, bl.y, 1e-4f);
        EXPECT_NEAR(v[f + 2].position.x, tr.x, 1e-4f);
        EXPECT_NEAR(v[f + 2].position.y, tr.y, 1e-4f);
        EXPECT_NEAR(v[f + 1].position.y, bl.y, 1e-4f);  // bottom-right
        // The outline quad is larger and around the same glyph.
        const std::size_t o = static_cast<std::size_t>(c) * 4;
        EXPECT_LT(v[o].position.x, v[f].position.x);
        EXPECT_GT(v[o + 2].position.y, v[f + 2].position.y);
    }
    EXPECT_EQ(v[12].color, Color32::From(Color::white()));
    EXPECT_EQ(v[0].color, Color32::From(Color::black()));
    // One atlas page: one texture, one batch.
    EXPECT_EQ(list.batches().size(), 1u);
    ASSERT_TRUE(list.batches()[0].texture);

    // The world bounds are the box around everything drawn.
    const Bounds b = label->bounds();
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const DrawVertex& d : v) {
        x0 = std::min(x0, d.position.x); x1 = std::max(x1, d.position.x);
        y0 = std::min(y0, d.position.y); y1 = std::max(y1, d.position.y);
    }
    EXPECT_NEAR(b.min().x, x0, 1e-4f); EXPECT_NEAR(b.max().x, x1, 1e-4f);
    EXPECT_NEAR(b.min().y, y0, 1e-4f); EXPECT_NEAR(b.max().y, y1, 1e-4f);
    // Centred text is centred on the object.
    EXPECT_NEAR(b.center.x, 2, 0.1f);
}

TEST(TextLabel, BentCharactersAreDrawnWherePushed) {
    World world;
    auto* label = world.CreateGameObject("Bent")->AddComponent<TextLabel>();
    label->setText("a b");
    label->setFontSize(100);

    // What a curve effect does: per visible character, move its quad about
    // the middle of its baseline, then push.
    label->ForceMeshUpdate();
    TextInfo& info = label->textInfo();
    const Bounds tb = label->textBounds();
    std::vector<Vec3> expected;
    for (const TextCharacterInfo& c : info.characterInfo) {
        if (!c.isVisible) continue;
        auto& verts = info.meshInfo[static_cast<std::size_t>(c.materialIndex)].vertices;
        const float lift = 50 * (c.origin.x - tb.min().x) / (tb.size().x);
        for (int k = 0; k < 4; ++k) {
            verts[static_cast<std::size_t>(c.vertexIndex + k)].y += lift;
            expected.push_back(verts[static_cast<std::size_t>(c.vertexIndex + k)]);
        }
    }
    ASSERT_EQ(expected.size(), 8u);
    DrawList before;
    label->Draw(before);
    EXPECT_NEAR(before.vertices()[4].position.y * 100, info.characterInfo[2].bottomLeft.y, 1e-3f);  // not pushed: flat
    label->UpdateVertexData();
    DrawList after;
    label->Draw(after);
    ASSERT_EQ(after.vertices().size(), 8u);
    // Draw-list corners are BL, BR, TR, TL; the mesh's are BL, TL, TR, BR.
    const int order[4] = {0, 3, 2, 1};
    for (std::size_t q = 0; q < 2; ++q)
        for (int k = 0; k < 4; ++k) {
            const Vec3 want = expected[q * 4 + static_cast<std::size_t>(order[k])] * (1 / TextLabel::kUnitsPerWorldUnit);
            EXPECT_NEAR(after.vertices()[q * 4 + static_cast<std::size_t>(k)].position.x, want.x, 1e-5f);
            EXPECT_NEAR(after.vertices()[q * 4 + static_cast<std::size_t>(k)].position.y, want.y, 1e-5f);
        }
    // Bounds follow the drawn (bent) quads; the layout bounds stay flat.
    EXPECT_GT(label->bounds().max().y * 100, tb.max().y + 10);
    EXPECT_NEAR(label->textBounds().max().y, tb.max().y, 1e-4f);
    // Switching the effect off: a rebuild brings the flat text back.
    label->ForceMeshUpdate();
    DrawList flat;
    label->Draw(flat);
    EXPECT_NEAR(flat.vertices()[4].position.y * 100, info.characterInfo[2].bottomLeft.y, 1e-3f);
}

TEST(UIText, LaysOutInItsRectAndEmitsOutlinesFirst) {
    World world;
    UIText* text = MakeUIText(world, {200, 300}, {0, 0});
    text->setFontSize(40);
    text->setAlignment(TextAlignment::TopLeft);
    text->setColor(Color(0, 1, 0, 1));
    text->setOutlineWidth(3);
    text->setText("one two three four");

    const TextInfo& info = text->textInfo();
    EXPECT_GE(info.lineCount, 2);  // wraps to the rectangle's width by default
    for (const auto& c : info.characterInfo) {
        if (!c.isVisible) continue;
        EXPECT_GE(c.bottomLeft.x, -0.5f);
        EXPECT_LE(c.topRight.x, 200.01f);
        EXPECT_LE(c.topRight.y, 300.01f);
    }
    EXPECT_NEAR(info.characterInfo[0].ascender, 300, 1e-3f);
    EXPECT_NEAR(info.characterInfo[0].origin.x, 0, 1e-3f);

    UIMesh mesh;
    text->PopulateMesh(mesh);
    int visible = 0;
    for (const auto& c : info.characterInfo) visible += c.isVisible ? 1 : 0;
    ASSERT_EQ(mesh.vertices().size(), static_cast<std::size_t>(visible) * 8u);
    const std::size_t fills = static_cast<std::size_t>(visible) * 4u;
    EXPECT_EQ(mesh.vertices()[0].color, Color::black());        // outlines first
    EXPECT_EQ(mesh.vertices()[fills].color, Color(0, 1, 0, 1));  // then the fills, in the graphic's colour
    ASSERT_FALSE(mesh.runs().empty());
    EXPECT_TRUE(mesh.runs()[0].texture);

    // Without wrapping the text stays on one line and runs past the rectangle.
    text->setWrap(false);
    EXPECT_EQ(text->textInfo().lineCount, 1);

    // A new rectangle lays the text out again.
    auto* rt = text->rectTransform();
    rt->setSizeDelta({600, 300});
    text->setWrap(true);
    EXPECT_EQ(text->textInfo().lineCount, 1);
}
