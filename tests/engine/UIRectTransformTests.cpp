// RectTransform layout: rect and position from anchors, pivot, anchored
// position and size delta under a parent rect; children following a parent's
// rect change; direct local moves seen by anchoredPosition.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

void ExpectRect(Rect got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

void ExpectVec(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

class RectTransformTest : public ::testing::Test {
protected:
    World w;
    RectTransform& Make(const char* name, RectTransform* parent = nullptr) {
        return static_cast<RectTransform&>(
            w.CreateGameObject(name, parent, &RectTransform::StaticType())->transform());
    }
    // A 400 x 200 parent whose pivot is its bottom-left corner at the origin,
    // so its rect is (0, 0, 400, 200) in its own space.
    RectTransform& Parent() {
        RectTransform& p = Make("Parent");
        p.setPivot({0, 0});
        p.setSizeDelta({400, 200});
        p.setAnchoredPosition({0, 0});
        return p;
    }
};

}  // namespace

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveRectAndPosition) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect rect;        // local, relative to the pivot
        Vec2 local;       // localPosition in the parent's space
        Vec2 bottomLeft;  // world corner
    };
    const Case cases[] = {
        {"centred point anchor", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50},
         {-50, -25, 100, 50}, {200, 100}, {150, 75}},
        {"centre anchor, offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {100, 50},
         {-50, -25, 100, 50}, {210, 80}, {160, 55}},
        {"top-right anchor, pivot top-right", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {80, 40},
         {-80, -40, 80, 40}, {395, 195}, {315, 155}},
        {"bottom-left anchor, pivot bottom-left", {0, 0}, {0, 0}, {0, 0}, {12, 8}, {30, 30},
         {0, 0, 30, 30}, {12, 8}, {12, 8}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0},
         {-200, -100, 400, 200}, {200, 100}, {0, 0}},
        {"stretch with inset (negative size delta)", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40},
         {-190, -80, 380, 160}, {200, 100}, {10, 20}},
        {"horizontal stretch along the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 60},
         {-200, 0, 400, 60}, {200, 10}, {0, 10}},
        {"stretch with pivot at a corner", {0.25f, 0}, {0.75f, 1}, {0, 1}, {0, 0}, {0, 0},
         {0, -200, 200, 200}, {100, 200}, {100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform& p = Parent();
        RectTransform& r = Make("Child", &p);
        r.SetAnchors(c.anchorMin, c.anchorMax);
        r.setPivot(c.pivot);
        r.setSizeDelta(c.sizeDelta);
        r.setAnchoredPosition(c.anchored);
        ExpectRect(r.rect(), c.rect);
        ExpectVec(r.localPosition(), c.local);
        ExpectVec(r.worldCorners()[0], c.bottomLeft);
        ExpectVec(r.worldCorners()[2], Vec3(c.bottomLeft) + Vec3(c.rect.size()));
        EXPECT_EQ(r.anchoredPosition(), c.anchored);
        w.DestroyImmediate(&p.gameObject());
    }
}

TEST_F(RectTransformTest, LayoutChangesKeepAnchoredPositionsDownTheTree) {
    RectTransform& p = Parent();
    RectTransform& bar = Make("Bar", &p);  // stretched along the top edge
    bar.SetAnchors({0, 1}, {1, 1});
    bar.setPivot({0.5f, 1});
    bar.setSizeDelta({0, 40});
    bar.setAnchoredPosition({0, -10});
    RectTransform& icon = Make("Icon", &bar);  // at the bar's right end
    icon.SetAnchors({1, 0.5f}, {1, 0.5f});
    icon.setSizeDelta({20, 20});
    icon.setAnchoredPosition({-15, 0});

    ExpectVec(icon.position(), {385, 170});
    // Growing the parent moves the bar to the new top edge and the icon to the
    // new right end; their anchored positions are what they were.
    p.setSizeDelta({600, 300});
    EXPECT_EQ(bar.anchoredPosition(), (Vec2{0, -10}));
    EXPECT_EQ(icon.anchoredPosition(), (Vec2{-15, 0}));
    ExpectRect(bar.rect(), {-300, -40, 600, 40});
    ExpectVec(icon.position(), {585, 270});
    // A pivot change keeps the parent's anchored position, so its rect moves
    // around the pivot point and the children move with the rect.
    p.setPivot({0.5f, 0.5f});
    ExpectVec(p.localPosition(), {0, 0});
    ExpectRect(p.rect(), {-300, -150, 600, 300});
    ExpectVec(icon.position(), {285, 120});
}

TEST_F(RectTransformTest, LocalMovesAndReparentingStayConsistent) {
    RectTransform& p = Parent();
    RectTransform& strip = Make("Strip", &p);
    strip.SetAnchors({0, 0.5f}, {0, 0.5f});
    strip.setAnchoredPosition({50, 0});
    // A local-move tween writes localPosition directly, frame after frame.
    for (float x = 50; x <= 250; x += 50) strip.setLocalPosition({x, 100, 0});
    EXPECT_EQ(strip.anchoredPosition(), (Vec2{250, 0}));
    // The parent growing afterwards does not undo the move.
    p.setSizeDelta({400, 400});
    ExpectVec(strip.localPosition(), {250, 200});

    // Reparenting keeps the world position; the anchored position is then
    // relative to the new parent's rect.
    RectTransform& other = Make("Other");
    other.setSizeDelta({100, 100});  // centred pivot: rect (-50, -50, 100, 100)
    other.setAnchoredPosition({1000, 1000});
    strip.SetParent(&other, true);
    ExpectVec(strip.position(), {250, 200});
    EXPECT_EQ(strip.anchoredPosition(), (Vec2{250 - 1000 + 50, 200 - 1000}));
}
