// Text bent along a curve: lift and turn of single characters, the flat
// cases, re-bending on text changes, restoring on disable, both label kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"
#include "engine/text/TextLabel.h"
#include "engine/text/UIText.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/mechanics/TextOnCurve.h"
#include "support/GlTestContext.h"

using namespace eng;
using pp::TextOnCurve;

namespace {

// Where a character was drawn: the turn of its bottom edge and the lift of
// the middle of its baseline, reconstructed from the pushed quad.
struct Placed {
    float angle = 0;  // degrees, counter-clockwise, in (-180, 180]
    float lift = 0;   // text units
    float shiftX = 0; // sideways move of the baseline's middle
};

Placed PlacedChar(TextMesh& mesh, int charIndex) {
    const TextCharacterInfo c = mesh.textInfo().characterInfo.at(static_cast<std::size_t>(charIndex));
    Placed p;
    for (const TextDrawMesh& d : mesh.drawMeshes()) {
        if (d.page != c.materialIndex) continue;
        const Vec3 bl = d.vertices.at(static_cast<std::size_t>(c.vertexIndex));
        const Vec3 br = d.vertices.at(static_cast<std::size_t>(c.vertexIndex) + 3);
        const float a = std::atan2(br.y - bl.y, br.x - bl.x);
        // The laid-out bottom edge sits `drop` below the baseline; undo the turn.
        const float drop = c.bottomLeft.y - c.baseLine;
        const Vec3 mid = (bl + br) * 0.5f;
        const float pivotX = mid.x + std::sin(a) * drop;
        const float pivotY = mid.y - std::cos(a) * drop;
        p.angle = a * Mathf::Rad2Deg;
        p.lift = pivotY - c.baseLine;
        p.shiftX = pivotX - (c.bottomLeft.x + c.topRight.x) * 0.5f;
    }
    return p;
}

// Every pushed vertex is where the layout put it.
bool IsFlat(TextMesh& mesh) {
    const TextInfo& info = mesh.textInfo();
    for (const TextCharacterInfo& c : info.characterInfo) {
        if (!c.isVisible) continue;
        for (const TextDrawMesh& d : mesh.drawMeshes()) {
            if (d.page != c.materialIndex) continue;
            const Vec3 bl = d.vertices.at(static_cast<std::size_t>(c.vertexIndex));
            const Vec3 tr = d.vertices.at(static_cast<std::size_t>(c.vertexIndex) + 2);
            if (std::fabs(bl.x - c.bottomLeft.x) > 1e-3f || std::fabs(bl.y - c.bottomLeft.y) > 1e-3f ||
                std::fabs(tr.x - c.topRight.x) > 1e-3f || std::fabs(tr.y - c.topRight.y) > 1e-3f)
                return false;
        }
    }
    return true;
}

// A world label with the bend on the same object.
struct WorldBend {
    World world;
    TextLabel* label = nullptr;
    TextOnCurve* bend = nullptr;
    explicit WorldBend(const std::string& text, float fontSize = 60) {
        GameObject* go = world.CreateGameObject("Sign");
        label = go->AddComponent<TextLabel>();
        label->setText(text);
        label->setFontSize(fontSize);
        bend = go->AddComponent<TextOnCurve>();  // wakes: finds the label, bends it
    }
};

UIText* MakeUIText(World& world, const std::string& text) {
    GameObject* canvasGo = world.CreateGameObject("Canvas", nullptr, &RectTransform::StaticType());
    canvasGo->AddComponent<Canvas>();
    GameObject* go = world.CreateGameObject("Title", &canvasGo->transform(), &RectTransform::StaticType());
    static_cast<RectTransform&>(go->transform()).setSizeDelta({900, 200});
    auto* ui = go->AddComponent<UIText>();
    ui->setWrap(false);
    ui->setFontSize(60);
    ui->setText(text);
    return ui;
}

}  // namespace

// One visible character is in the middle of its own bounds: the full lift, upright.
TEST(TextOnCurve, MiddleCharacterIsLiftedFullyAndStaysUpright) {
    {
        WorldBend w("A");
        const Placed p = PlacedChar(w.label->mesh(), 0);
        EXPECT_NEAR(p.lift, 50, 1e-2f);
        EXPECT_NEAR(p.angle, 0, 0.2f);  // the forward difference of a flat top: a hair below 0
        EXPECT_NEAR(p.shiftX, 0, 1e-2f);
        // A world label's units are 1/100 of a world unit: half a unit up on screen.
        const float laidTop = w.label->textInfo().characterInfo[0].topRight.y / TextLabel::kUnitsPerWorldUnit;
        EXPECT_NEAR(w.label->bounds().max().y, laidTop + 0.5f, 0.02f);
    }
    {
        World world;
        UIText* ui = MakeUIText(world, "A");
        auto* bend = ui->gameObject().AddComponent<TextOnCurve>();
        bend->yCurveScaling = 80;
        bend->WarpText();
        const Placed p = PlacedChar(ui->mesh(), 0);
        EXPECT_NEAR(p.lift, 80, 1e-2f);
        EXPECT_NEAR(p.angle, 0, 0.2f);
    }
}

// Far apart, the first character sits near the curve's start: almost no
// lift, leaning by the curve's slope there; the middle one of three is on top.
TEST(TextOnCurve, EdgeCharacterLeansByTheSlopeAndMiddleOneIsHighest) {
    WorldBend w("i                              i");
    TextMesh& mesh = w.label->mesh();
    const Bounds b = w.label->textBounds();
    const float width = b.size().x;
    const TextCharacterInfo& first = mesh.textInfo().characterInfo[0];
    const float t0 = ((first.bottomLeft.x + first.topRight.x) * 0.5f - b.min().x) / width;
    ASSERT_LT(t0, 0.05f);

    const Placed left = PlacedChar(mesh, 0);
    const float h = 1e-3f;
    const float slope = (w.bend->vertexCurve.Evaluate(t0 + h) - w.bend->vertexCurve.Evaluate(t0)) / h * 50 / width;
    EXPECT_GT(slope, 0);
    EXPECT_NEAR(left.angle, std::atan(slope) * Mathf::Rad2Deg, 0.1f);
    EXPECT_GT(left.angle, 1);
    EXPECT_LT(left.lift, 0.06f * 50);
    EXPECT_NEAR(left.lift, w.bend->vertexCurve.Evaluate(t0) * 50, 0.05f);
    // The default arch is symmetric: the last character leans the other way, as far.
    const Placed right = PlacedChar(mesh, static_cast<int>(mesh.textInfo().characterInfo.size()) - 1);
    EXPECT_NEAR(right.angle, -left.angle, 0.1f);
    EXPECT_NEAR(right.lift, left.lift, 0.05f);

    WorldBend three("HHH");
    const Placed a = PlacedChar(three.label->mesh(), 0);
    const Placed m = PlacedChar(three.label->mesh(), 1);
    const Placed c = PlacedChar(three.label->mesh(), 2);
    EXPECT_NEAR(m.lift, 50, 1e-2f);
    EXPECT_LT(a.lift, m.lift);
    EXPECT_LT(c.lift, m.lift);
    EXPECT_GT(a.angle, 0);  // rising on the left
    EXPECT_LT(c.angle, 0);  // falling on the right
}

TEST(TextOnCurve, NothingVisibleStaysFlat) {
    for (const char* text : {"    ", ""}) {
        WorldBend w(text);
        EXPECT_FALSE(w.bend->isForceUpdatingMesh) << '"' << text << '"';
        EXPECT_TRUE(IsFlat(w.label->mesh()));
        w.label->setText("Hi");  // a later text bends
        EXPECT_GT(PlacedChar(w.label->mesh(), 0).lift, 10) << '"' << text << '"';
        EXPECT_FALSE(IsFlat(w.label->mesh()));
    }
}

// Each text change bends once. Counted in mesh rebuilds and pushes against a
// twin label bent by hand once per change: a second subscription (enable
// after disable) or a bend set off by the bend itself would cost more.
TEST(TextOnCurve, EachTextChangeBendsOnceAndDisableRestoresFlat) {
    WorldBend w("Level");
    WorldBend twin("Level");
    TextMesh& mesh = w.label->mesh();
    EXPECT_FALSE(IsFlat(mesh));

    w.bend->setEnabled(false);
    EXPECT_TRUE(IsFlat(mesh));
    w.label->setText("Other");  // not listening while disabled
    EXPECT_TRUE(IsFlat(mesh));

    w.bend->setEnabled(true);
    twin.bend->setEnabled(false);
    twin.label->setText("Other");
    EXPECT_FALSE(IsFlat(mesh));
    for (const char* text : {"", "OXO"}) {
        const uint64_t v = mesh.version();
        w.label->setText(text);
        const uint64_t cost = mesh.version() - v;
        const uint64_t tv = twin.label->mesh().version();
        twin.label->setText(text);
        twin.bend->WarpText();
        EXPECT_EQ(cost, twin.label->mesh().version() - tv) << '"' << text << '"';
    }
    EXPECT_NEAR(PlacedChar(mesh, 1).lift, 50, 0.1f);  // the middle of the new text
    EXPECT_FALSE(w.bend->isForceUpdatingMesh);

    // Another label's change is not ours.
    auto* otherLabel = w.world.CreateGameObject("Other")->AddComponent<TextLabel>();
    const uint64_t v = mesh.version();
    otherLabel->setText("x");
    EXPECT_EQ(mesh.version(), v);

    // Destroyed with its label: later notices reach nothing.
    w.world.DestroyImmediate(&w.bend->gameObject());
    otherLabel->setText("y");
}

TEST(TextOnCurve, ValidatorNeedsALabel) {
    struct Case { const char* components; const char* error; };
    const Case cases[] = {
        {R"({"type": "TextLabel", "fields": {"text": "Hi"}}, {"type": "TextOnCurve"})", nullptr},
        {R"({"type": "TextOnCurve"})", "no TextLabel or UIText"},
        {R"({"type": "SpriteRenderer", "id": "sr"}, {"type": "TextOnCurve", "fields": {"text": {"ref": "sr"}}})",
         "must be a TextLabel or a UIText"},
    };
    for (const Case& c : cases) {
        World world;
        const std::string text = std::string(R"({"objects": [{"name": "Sign", "components": [)") + c.components + "]}]}";
        SceneLoadOptions opt;
        opt.runValidateHooks = true;
        LogCapture quiet;
        SceneLoadResult r = SceneLoader::LoadText(text, "sign.json", world, opt);
        if (!c.error) {
            EXPECT_TRUE(r.ok()) << FormatErrors(r.errors);
            continue;
        }
        ASSERT_FALSE(r.ok()) << c.components;
        EXPECT_EQ(r.errors[0].field, "text");
        EXPECT_NE(FormatErrors(r.errors).find(c.error), std::string::npos) << FormatErrors(r.errors);
    }
}

// Drawn by the renderer: a row of I's becomes an arch, highest in the middle,
// its ends level with each other, the middle stem upright.
class TextOnCurveDraw : public rendertest::RenderFixture {};

TEST_F(TextOnCurveDraw, RowOfLettersDrawsAsAnArch) {
    GameObject* go = world.CreateGameObject("Sign");
    auto* label = go->AddComponent<TextLabel>();
    label->setText("IIIIIIIII");
    label->setFontSize(100);
    label->setColor(Color::red());
    auto* bend = go->AddComponent<TextOnCurve>();
    bend->yCurveScaling = 100;  // one world unit: 100 screen pixels here
    bend->WarpText();
    Draw();

    // Topmost red pixel of the column through each letter's laid-out middle.
    auto topOf = [&](int charIndex) {
        const TextCharacterInfo& c = label->textInfo().characterInfo[static_cast<std::size_t>(charIndex)];
        const int x = static_cast<int>(ScreenOf({(c.bottomLeft.x + c.topRight.x) * 0.005f, 0}).x);
        for (int y = 1919; y >= 0; --y)
            if (Probe(x, y).r > 150) return y;
        return -1;
    };
    const int left = topOf(0), middle = topOf(4), right = topOf(8);
    ASSERT_GT(left, 0);
    EXPECT_GT(middle - left, 60);
    EXPECT_GT(middle - right, 60);
    EXPECT_NEAR(left, right, 15);
    // The middle stem is upright: ink at its centre column over most of its height.
    const TextCharacterInfo& m = label->textInfo().characterInfo[4];
    const int x = static_cast<int>(ScreenOf({(m.bottomLeft.x + m.topRight.x) * 0.005f, 0}).x);
    int inked = 0;
    for (int y = middle - 60; y < middle - 5; ++y) inked += Probe(x, y).r > 150 ? 1 : 0;
    EXPECT_GT(inked, 50);
}
