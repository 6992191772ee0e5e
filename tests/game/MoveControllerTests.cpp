// Free dragging through real touches: the grab keeps the finger's offset and
// the object follows the touch of the same frame with no jump at grab or
// release; the move limits refuse moves that push further out; the front-most
// active Movable under the finger is grabbed; a second finger is ignored;
// bodies and looks change on grab and drop; nothing happens once the level is
// over or while paused.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/TouchScript.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Validator.h"
#include "game/levels/drag/MoveController.h"
#include "game/mechanics/Movable.h"
#include "game/TapFixture.h"
#include "support/ScriptSteps.h"

using namespace taptest;

namespace {

constexpr float kDragHalfWidth = 5.4f;  // half the visible width of the fixture's camera (9.6 x 1080/1920)

// Shared setup for the drag tests. A test places movables, runs a frame so that start-up code has
// run, then scripts touches with Down, Move and Up. A touch call is followed by Frame before
// anything is checked, because the controller reacts during the frame.
class MoveControllerTest : public TapFixture {
protected:
    // The controller's drag limits are still 0 when this returns; they are filled in by the first
    // Frame. A test that drags must therefore run a frame first.
    void SetUp() override {
        TapFixture::SetUp();
        level = world.CreateGameObject("Level");
        controller = level->AddComponent<pp::MoveController>();
        // The clip names are the keys the tests pass to voices->Started, so a pick or place sound
        // can be counted by name.
        controller->audioClipPick = ToneClip("pick", 0.1);
        controller->audioClipPlace = ToneClip("place", 0.1);
    }
    // A 1 x 1 movable with a sprite renderer of `order` and its box as `coll`.
    pp::Movable* AddMovable(const std::string& name, eng::Vec2 at, int order = 0,
                            std::function<void(eng::GameObject&, pp::Movable&)> setup = {}) {
        // The movable is a child of the level object, the one that carries the controller.
        eng::GameObject* go = world.CreateGameObject(name, &level->transform());
        go->transform().setPosition(at);
        go->AddComponent<eng::SpriteRenderer>()->sortingOrder = order;
        auto* box = go->AddComponent<eng::BoxCollider2D>();
        auto* m = go->AddComponent<pp::Movable>();
        // Only coll is wired by hand. The tests read spriteRenderer after a frame without having
        // assigned it, so the component has to find its renderer itself.
        m->coll = box;
        // Runs last, so a setup can undo what was just wired, such as clearing coll, and still
        // before the first frame, so start-up code sees the changed values.
        if (setup) setup(*go, *m);
        return m;
    }
    // Drops z, since the drag checks concern the plane only.
    static eng::Vec2 Pos(const pp::Movable* m) { return m->transform().position().xy(); }

    // One finger from `a` to `b` in `steps` moves of one frame each, then up.
    // Every frame the held object must sit at the touch + the grab offset
    // (the touch of that same frame), and the grab and the lift must not move it.
    void Drag(eng::Vec2 a, eng::Vec2 b, int steps, pp::Movable* expectHeld = nullptr) {
        // With expectHeld left null the gesture is played without any checks, which suits drags
        // that are expected to grab nothing.
        Down(a);
        // Read after the press but before the frame that handles it, so a shift made by the grab
        // itself shows up as a difference.
        const eng::Vec2 before = expectHeld ? Pos(expectHeld) : eng::Vec2{};
        Frame();
        if (expectHeld) {
            // A fatal assertion in a helper leaves only the helper: Drag stops here with the
            // finger still down, and the calling test carries on.
            ASSERT_EQ(controller->held(), expectHeld);
            EXPECT_NEAR(Pos(expectHeld).x, before.x, 1e-5f) << "jump at the grab";
            EXPECT_NEAR(Pos(expectHeld).y, before.y, 1e-5f) << "jump at the grab";
        }
        // Valid only once the grab frame has run. It is kept for the whole gesture, so an offset
        // that drifted during the drag would fail the checks below.
        const eng::Vec2 off = controller->offset().xy();
        // Counting from 1 to steps makes the last move land on b. From x 1.3 to -2 in 30 steps the
        // finger goes 0.11 to the left per frame.
        for (int i = 1; i <= steps; ++i) {
            const float f = float(i) / float(steps);
            const eng::Vec2 p{a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f};
            Move(p);
            Frame();
            if (expectHeld) {
                EXPECT_NEAR(Pos(expectHeld).x, p.x + off.x, 1e-4f) << "frame " << i << " lags the finger";
                EXPECT_NEAR(Pos(expectHeld).y, p.y + off.y, 1e-4f) << "frame " << i << " lags the finger";
            }
        }
        // The finger is lifted at b, where it already rests, so any difference after the next
        // frame comes from the drop and not from a last move.
        const eng::Vec2 last = expectHeld ? Pos(expectHeld) : eng::Vec2{};
        Up(b);
        Frame();
        if (expectHeld) {
            EXPECT_NEAR(Pos(expectHeld).x, last.x, 1e-5f) << "jump at the release";
            EXPECT_NEAR(Pos(expectHeld).y, last.y, 1e-5f) << "jump at the release";
        }
    }

    eng::GameObject* level = nullptr;
    pp::MoveController* controller = nullptr;
};

TEST_F(MoveControllerTest, TheObjectFollowsTheFingerWithItsGrabOffsetAndIsDroppedWhereItIs) {
    pp::Movable* m = AddMovable("Cup", {1, 1}, 3);
    Frame();
    // The box spans 0.5 to 1.5 on both axes, so this touch hits it off centre and gives a grab
    // offset of (-0.3, 0.2).
    Down({1.3f, 0.8f});
    Frame();
    EXPECT_TRUE(m->isChoosed);
    EXPECT_EQ(m->spriteRenderer->sortingOrder, pp::Movable::kHeldSortingOrder);
    EXPECT_TRUE(m->coll->isTrigger()) << "a held object passes through the others";
    Up({1.3f, 0.8f});
    Frame();

    // drag A->B: the pivot ends at B + (pivot - touch), following every frame.
    Drag({1.3f, 0.8f}, {-2, -3}, 30, m);
    // Touch -2 plus offset -0.3 gives x = -2.3; on the next line -3 plus 0.2 gives y = -2.8.
    EXPECT_NEAR(Pos(m).x, -2 + (1 - 1.3f), 1e-4f);
    EXPECT_NEAR(Pos(m).y, -3 + (1 - 0.8f), 1e-4f);
    EXPECT_FALSE(m->isChoosed);
    EXPECT_EQ(controller->held(), nullptr);
    EXPECT_FALSE(m->coll->isTrigger()) << "solid again after the drop";
    EXPECT_EQ(m->spriteRenderer->sortingOrder, pp::Movable::kHeldSortingOrder)
        << "without a hinge piece the drop keeps the grab's order";
    // One sound comes from the short press at the top and one from the Drag call; the same holds
    // for the place sound.
    EXPECT_EQ(voices->Started("pick"), 2);
    EXPECT_EQ(voices->Started("place"), 2);
}

// The gesture a level's solution writes: drag A->B over 0.5 s in the script
// format. Each frame the object sits at the frame's touch + the grab offset.
TEST_F(MoveControllerTest, AScriptedDragEndsWithThePivotAtBPlusTheGrabOffset) {
    pp::Movable* m = AddMovable("Cup", {1, 1}, 3);
    Frame();
    // The script is built as text and parsed again, so the written format is exercised along with
    // the drag.
    auto script = testkit::steps::Parse(testkit::steps::Script({testkit::steps::Drag(eng::Vec2{1.3f, 0.8f}, eng::Vec2{-2, -3}, 0.5)}));
    ASSERT_TRUE(script);
    int heldFrames = 0;
    // The cap of 120 frames keeps a script that does not finish from hanging the test; the check
    // on finished() after the loop then fails and prints the script's error.
    for (int i = 0; i < 120 && !script->finished(); ++i) {
        // The script has to feed its touch before the frame runs, or the object would be compared
        // with a touch it has not seen yet.
        script->Update(world, taptest::kFrame);
        Frame();
        // Frames before the grab and after the lift have no held position to compare.
        if (eng::Input::touchCount() == 0 || !m->isChoosed) continue;
        ++heldFrames;
        // The touch is in screen pixels and the object in world units, so it goes through the main
        // camera before the comparison.
        const eng::Vec3 touch =
            eng::Camera::main()->ScreenToWorldPoint({eng::Input::GetTouch(0).position.x, eng::Input::GetTouch(0).position.y, 10});
        EXPECT_NEAR(Pos(m).x, touch.x + 1 - 1.3f, 1e-3f) << "frame " << i;
        EXPECT_NEAR(Pos(m).y, touch.y + 1 - 0.8f, 1e-3f) << "frame " << i;
    }
    Frame(2);
    EXPECT_TRUE(script->finished()) << script->error();
    // Without this count the test could pass with the loop's position checks skipped in every
    // frame, for instance if the grab had failed.
    EXPECT_GE(heldFrames, 25);
    EXPECT_FALSE(m->isChoosed);
    EXPECT_NEAR(Pos(m).x, -2 + (1 - 1.3f), 1e-3f);
    EXPECT_NEAR(Pos(m).y, -3 + (1 - 0.8f), 1e-3f);
}

TEST_F(MoveControllerTest, TheFrontMostActiveMovableUnderTheFingerIsGrabbed) {
    // One of several movables stacked at the same spot; the defaults describe one that can be
    // grabbed.
    struct Candidate {
        int order;
        bool enabled = true;
        bool active = true;
    };
    struct Case {
        const char* name;
        std::vector<Candidate> candidates;
        int grabbed;  // index into candidates, -1: none
    };
    // The first two cases swap creation order, so a pick by age instead of sorting order would
    // fail one of them. In {{2}, {8, false}} the 8 would win on order, but it is disabled, so
    // index 0 is expected.
    const std::vector<Case> cases = {
        {"orders 4 and 9 overlapping: the 9", {{4}, {9}}, 1},
        {"orders 9 and 4, created the other way round", {{9}, {4}}, 0},
        {"order -7 is below the starting best of -5", {{-7}}, -1},
        {"order -5 is not above the starting best", {{-5}}, -1},
        {"order -4 is", {{-4}}, 0},
        {"a disabled Movable in front is passed over", {{2}, {8, false}}, 0},
        {"an inactive Movable in front is passed over", {{2}, {8, true, false}}, 0},
        {"only a disabled one: nothing", {{3, false}}, -1},
    };
    // A case gets its own row, 1.5 apart for boxes 1 high: -6, -4.5 and so on up to 4.5 for the
    // eighth, so rows do not overlap.
    float y = -6;
    for (const Case& c : cases) {
        std::vector<pp::Movable*> ms;
        for (std::size_t i = 0; i < c.candidates.size(); ++i) {
            const Candidate& k = c.candidates[i];
            ms.push_back(AddMovable(std::string(c.name) + " " + std::to_string(i), {0, y}, k.order));
        }
        Frame();  // Start runs while they are all active and enabled
        for (std::size_t i = 0; i < c.candidates.size(); ++i) {
            ms[i]->setEnabled(c.candidates[i].enabled);
            ms[i]->gameObject().SetActive(c.candidates[i].active);
        }
        Down({0.2f, y + 0.1f});
        Frame();
        // The cast is reached only for an index of 0 or more; -1 maps to null, which matches
        // held() when nothing was grabbed.
        pp::Movable* want = c.grabbed < 0 ? nullptr : ms[static_cast<std::size_t>(c.grabbed)];
        EXPECT_EQ(controller->held(), want) << c.name;
        if (want) {
            EXPECT_EQ(want->spriteRenderer->sortingOrder, pp::Movable::kHeldSortingOrder) << c.name;
        }
        // The passed-over candidates must be untouched too, not merely absent from held().
        for (pp::Movable* m : ms)
            if (m != want) {
                EXPECT_FALSE(m->isChoosed) << c.name;
            }
        Up({0.2f, y + 0.1f});
        Frame();
        // Leaves nothing grabbable behind for the following cases.
        for (pp::Movable* m : ms) m->gameObject().SetActive(false);
        y += 1.5f;
    }
}

TEST_F(MoveControllerTest, MovesThatPushFurtherOutThanALimitAreRefusedWhole) {
    EXPECT_FLOAT_EQ(controller->maxPosX(), 0) << "limits are set at start";
    Frame();
    EXPECT_NEAR(controller->maxPosX(), kDragHalfWidth, 1e-4f);
    EXPECT_NEAR(controller->minPosX(), -kDragHalfWidth, 1e-4f);
    // The bottom limit lies 1.2 above the lower screen edge: -9.6 + 1.2 = -8.4.
    EXPECT_NEAR(controller->minPosY(), -9.6f + 1.2f, 1e-4f);

    // Pressing exactly on the pivot makes the grab offset 0, so finger and object positions can be
    // compared directly in the table.
    struct Case {
        const char* name;
        eng::Vec2 start;                 // object and touch (offset 0) ...
        std::vector<eng::Vec2> fingers;  // ... then one move per frame
        eng::Vec2 end;                   // where the object is after the last move
    };
    // The limit is 5.4. At 5.2 the object is still inside, so the move to 5.5 is taken although it
    // ends outside; from 5.5 a further move right to 5.8 is refused. A refusal drops both axes:
    // the left edge case keeps y = 2 although the finger went to 2.5. In the last case 5.9 is 0.4
    // to the right of the accepted 5.5 and is refused; measured from the refused 6.0 it would be
    // 0.1 to the left and would be taken.
    const std::vector<Case> cases = {
        {"right: the move that reaches past h is taken, then no more",
         {4.9f, 0}, {{5.2f, 0}, {5.5f, 0}, {5.8f, 0}, {6.1f, 0}}, {5.5f, 0}},
        {"right edge, then back left: the grab offset again",
         {4.9f, 0}, {{5.2f, 0}, {5.5f, 0}, {5.8f, 0}, {5.1f, 0}}, {5.1f, 0}},
        {"right edge: a pure vertical move still goes", {4.9f, 0}, {{5.5f, 0}, {5.5f, 1}}, {5.5f, 1}},
        {"left edge", {-4.9f, 2}, {{-5.5f, 2}, {-5.8f, 2.5f}}, {-5.5f, 2}},
        {"bottom: below -8.4 nothing goes down or sideways-down",
         {0, -8.2f}, {{0, -8.5f}, {0, -8.8f}, {0.5f, -8.9f}}, {0, -8.5f}},
        {"bottom: sideways and up are taken", {0, -8.2f}, {{0, -8.5f}, {0.5f, -8.5f}, {0.5f, -8}}, {0.5f, -8}},
        {"d is measured from the last accepted touch: 6.0 then 5.9 is still to the right of 5.5",
         {4.9f, 0}, {{5.5f, 0}, {6.0f, 0}, {5.9f, 0}}, {5.5f, 0}},
    };
    for (const Case& c : cases) {
        pp::Movable* m = AddMovable(c.name, c.start);
        Frame();
        Down(c.start);
        Frame();
        ASSERT_EQ(controller->held(), m) << c.name;
        // One frame per move matters: two moves within a frame would hide the position in between,
        // and the result depends on which moves were accepted before.
        for (eng::Vec2 f : c.fingers) {
            Move(f);
            Frame();
        }
        EXPECT_NEAR(Pos(m).x, c.end.x, 1e-4f) << c.name;
        EXPECT_NEAR(Pos(m).y, c.end.y, 1e-4f) << c.name;
        Up(c.fingers.back());
        Frame();
        // Several cases start at the same point, so the old object has to go before the next one
        // is pressed.
        m->gameObject().SetActive(false);
    }
}

TEST_F(MoveControllerTest, OneDragAtATime_ASecondFingerIsIgnored) {
    pp::Movable* a = AddMovable("A", {-2, 0});
    pp::Movable* b = AddMovable("B", {2, 0});
    Frame();
    Down({-2, 0}, 0);
    Frame();
    // This finger lands right on B, so B stays put because a drag is already running and not
    // because the touch missed.
    Down({2, 0}, 1);
    Frame();
    // Five steps of 0.2 take A to y = 1, while the second finger moves down to -1 and would drag B
    // along if it counted.
    for (int i = 1; i <= 5; ++i) {
        Move({-2, 0.2f * i}, 0);
        Move({2, -0.2f * i}, 1);
        Frame();
    }
    EXPECT_EQ(controller->held(), a);
    EXPECT_FALSE(b->isChoosed);
    EXPECT_NEAR(Pos(a).y, 1.0f, 1e-4f);
    EXPECT_NEAR(Pos(b).y, 0.f, 1e-5f) << "the second finger moves nothing";
    Up({-2, 1}, 0);
    Frame();
    EXPECT_FALSE(a->isChoosed);
    // The second finger is now the first touch, but it began on nothing held.
    Move({2, -2}, 1);
    Frame();
    EXPECT_EQ(controller->held(), nullptr);
    EXPECT_NEAR(Pos(b).y, 0.f, 1e-5f);
    Up({2, -2}, 1);
    Frame();
    // One pick and one place belong to A alone; a hidden grab of B would raise the counts.
    EXPECT_EQ(voices->Started("pick"), 1);
    EXPECT_EQ(voices->Started("place"), 1);
}

TEST_F(MoveControllerTest, BodiesOnGrabAndDrop) {
    // Expected body state in three phases: at start, while held and after the drop.
    struct Case {
        const char* name;
        eng::RigidbodyType2D type;
        bool frozenAtStart;
        eng::RigidbodyType2D held;  // the type while held
        bool frozenHeld, frozenAfter;
        bool falls;  // goes down after the drop
    };
    using T = eng::RigidbodyType2D;
    // Rotation gets frozen for a body that was dynamic at start, not for the static one that turns
    // dynamic. After the drop the freeze flag equals its starting value in all four cases, which
    // is why a body frozen at start must stay frozen.
    const std::vector<Case> cases = {
        {"static turns dynamic and falls", T::Static, false, T::Dynamic, false, false, true},
        {"dynamic: rotation frozen while held, free again after", T::Dynamic, false, T::Dynamic, true, false, true},
        {"dynamic frozen at start stays frozen", T::Dynamic, true, T::Dynamic, true, true, true},
        {"kinematic stays where it is dropped", T::Kinematic, false, T::Kinematic, false, false, false},
    };
    float x = -4;
    for (const Case& c : cases) {
        // The body is added inside the setup so that it exists before the movable's first frame.
        // The lambda captures by reference, which is fine because AddMovable calls it before
        // returning.
        pp::Movable* m = AddMovable(c.name, {x, 4}, 0, [&](eng::GameObject& go, pp::Movable&) {
            auto* rb = go.AddComponent<eng::Rigidbody2D>();
            rb->setBodyType(c.type);
            rb->setFreezeRotation(c.frozenAtStart);
            // With gravity on, a dynamic body would already sink during the frame before the
            // press, and the touch at y = 4 would no longer match its centre.
            rb->setGravityScale(c.type == T::Dynamic ? 0 : 1);  // a dynamic one rests until grabbed
        });
        Frame();
        auto* rb = m->gameObject().GetComponent<eng::Rigidbody2D>();
        ASSERT_EQ(m->rb.get(), rb) << c.name;
        Down({x, 4});
        Frame();
        Move({x, 3});
        // Ten frames give a body that still felt gravity time to sink visibly below the finger.
        Frame(10);  // held still: gravity is off
        EXPECT_EQ(rb->bodyType(), c.held) << c.name;
        EXPECT_FLOAT_EQ(rb->gravityScale(), 0) << c.name;
        EXPECT_EQ(rb->freezeRotation(), c.frozenHeld) << c.name;
        EXPECT_NEAR(Pos(m).y, 3, 1e-4f) << c.name << ": a held body does not fall";
        Up({x, 3});
        Frame();
        // The drop sets this scale for the kinematic body as well; that one stays in place because
        // gravity does not move kinematic bodies.
        EXPECT_FLOAT_EQ(rb->gravityScale(), pp::Movable::kDropGravityScale) << c.name;
        EXPECT_EQ(rb->freezeRotation(), c.frozenAfter) << c.name;
        Frame(30);
        // Released at y = 3, a falling body must be more than 0.5 lower after the 30 frames.
        if (c.falls) {
            EXPECT_LT(Pos(m).y, 2.5f) << c.name;
        } else {
            EXPECT_NEAR(Pos(m).y, 3, 1e-4f) << c.name;
        }
        m->gameObject().SetActive(false);
        x += 2.5f;
    }
}

TEST_F(MoveControllerTest, LooksOnGrabAndDrop) {
    // A setup applied before start, with one check made while held and one after the drop.
    struct Case {
        const char* name;
        std::function<void(eng::GameObject&, pp::Movable&)> setup;
        std::function<void(pp::Movable&)> held, dropped;
    };
    // The scale cases multiply the resting scale: 2 x 1.1 = 2.2 and 1 x 1.3 = 1.3. The sorting
    // order case expects 6, the order passed to AddMovable in the loop below.
    const std::vector<Case> cases = {
        {"grows to 1.1 of the resting scale, keeps it after the drop",
         [](eng::GameObject& go, pp::Movable&) { go.transform().setLocalScale({2, 2, 1}); },
         [](pp::Movable& m) { EXPECT_NEAR(m.transform().localScale().x, 2.2f, 1e-4f); },
         [](pp::Movable& m) { EXPECT_NEAR(m.transform().localScale().x, 2.2f, 1e-4f); }},
        {"scaleMultiple 1.3 on grab and on drop", [](eng::GameObject&, pp::Movable& m) { m.scaleMultiple = 1.3f; },
         [](pp::Movable& m) { EXPECT_NEAR(m.transform().localScale().y, 1.3f, 1e-4f); },
         [](pp::Movable& m) { EXPECT_NEAR(m.transform().localScale().y, 1.3f, 1e-4f); }},
        {"isHoldSortingOrder keeps the order", [](eng::GameObject&, pp::Movable& m) { m.isHoldSortingOrder = true; },
         [](pp::Movable& m) { EXPECT_EQ(m.spriteRenderer->sortingOrder, 6); },
         [](pp::Movable& m) { EXPECT_EQ(m.spriteRenderer->sortingOrder, 6); }},
        {"the hint shows only while held",
         [this](eng::GameObject& go, pp::Movable& m) {
             // The hint starts hidden, so seeing it enabled while held proves that the grab
             // switched it on.
             m.spriteHint = world.CreateGameObject("Hint", &go.transform())->AddComponent<eng::SpriteRenderer>();
             m.spriteHint->setEnabled(false);
         },
         [](pp::Movable& m) { EXPECT_TRUE(m.spriteHint->enabled()); },
         [](pp::Movable& m) { EXPECT_FALSE(m.spriteHint->enabled()); }},
        {"coll unset: stays solid while held",
         [](eng::GameObject&, pp::Movable& m) { m.coll = nullptr; },
         [](pp::Movable& m) { EXPECT_FALSE(m.GetComponent<eng::BoxCollider2D>()->isTrigger()); },
         [](pp::Movable& m) { EXPECT_FALSE(m.GetComponent<eng::BoxCollider2D>()->isTrigger()); }},
        {"a trigger at start stays one after the drop",
         [](eng::GameObject&, pp::Movable& m) { m.coll->setIsTrigger(true); },
         [](pp::Movable& m) { EXPECT_TRUE(m.coll->isTrigger()); },
         [](pp::Movable& m) { EXPECT_TRUE(m.coll->isTrigger()); }},
        {"isCanRotate: tilted at start, straight once held",
         [](eng::GameObject&, pp::Movable& m) { m.isCanRotate = true; },
         [](pp::Movable& m) { EXPECT_NEAR(eng::Quat::Dot(m.transform().rotation(), eng::Quat::identity()), 1, 1e-6f); },
         [](pp::Movable&) {}},
    };
    float x = -4;
    for (const Case& c : cases) {
        pp::Movable* m = AddMovable(c.name, {x, 0}, 6, c.setup);
        Frame();
        if (m->isCanRotate) {
            // An Euler angle may be reported as 350 for a tilt of -10, so the smaller of z and 360
            // - z is compared: min(350, 10) = 10.
            const float z = m->transform().localEulerAngles().z;
            EXPECT_LE(std::min(z, 360 - z), 10.0001f) << c.name;
        }
        Down({x, 0});
        Frame(20);  // past the 0.2 s tweens
        c.held(*m);
        Up({x, 0});
        // Waits as long as after the grab, so a scale change started by the drop would have shown
        // by the time of the check.
        Frame(20);
        c.dropped(*m);
        m->gameObject().SetActive(false);
        x += 1.2f;
    }
}

TEST_F(MoveControllerTest, NoDragOnceTheLevelIsOverOrWhilePaused_AndStillnessDoesNothing) {
    pp::Movable* m = AddMovable("Box", {0, 0});
    controller->isCanVibrate = true;
    Frame();
    // A way to block dragging and the way to undo it.
    struct Case {
        const char* name;
        std::function<void()> close, open;
    };
    const std::vector<Case> cases = {
        {"level over", [&] { gm->isCompleted = true; }, [&] { gm->isCompleted = false; }},
        {"paused", [] { eng::Time::setTimeScale(0); }, [] { eng::Time::setTimeScale(1); }},
    };
    for (const Case& c : cases) {
        c.close();
        // The press, the moves and the lift all happen while blocked, so no finger is down when
        // play opens again. The null expectHeld leaves the checking to the lines below.
        Drag({0, 0}, {2, 2}, 10);
        c.open();
        EXPECT_EQ(controller->held(), nullptr) << c.name;
        EXPECT_NEAR(Pos(m).x, 0, 1e-5f) << c.name;
        EXPECT_FALSE(m->isChoosed) << c.name;
    }
    EXPECT_EQ(voices->Started("pick"), 0);

    // Holding still: no move, no vibration; every moved frame vibrates.
    eng::Haptics::ResetCount();
    Down({0, 0});
    Frame(10);
    // The ten frames include the grab, so the grab itself must not vibrate either.
    EXPECT_EQ(eng::Haptics::playCount(), 0);
    EXPECT_NEAR(Pos(m).x, 0, 1e-5f);
    for (int i = 1; i <= 4; ++i) {
        Move({0.1f * i, 0});
        Frame();
    }
    // Four moved frames give exactly four plays.
    EXPECT_EQ(eng::Haptics::playCount(), 4);
    Up({0.4f, 0});
    Frame();
}

TEST_F(MoveControllerTest, ADisabledHeldMovableStopsFollowingButIsDropped) {
    pp::Movable* m = AddMovable("Knife", {0, 0});
    Frame();
    Down({0, 0});
    Frame();
    Move({1, 0});
    Frame();
    // Disabled in the middle of a drag, with the finger still down and the object at x = 1.
    m->setEnabled(false);
    Move({2, 0});
    Frame();
    // The object keeps the last position it had while enabled instead of going on to 2.
    EXPECT_NEAR(Pos(m).x, 1, 1e-5f);
    Up({2, 0});
    Frame();
    // The controller still has to let go of a disabled object, otherwise it would count as held
    // after the finger is gone.
    EXPECT_FALSE(m->isChoosed);
    EXPECT_EQ(controller->held(), nullptr);
    EXPECT_EQ(voices->Started("place"), 1);
}

TEST_F(MoveControllerTest, ScreenWallsArePlacedJustOutsideTheSideEdges) {
    pp::Movable* m = AddMovable("Pillow", {0, 0}, 0, [this](eng::GameObject&, pp::Movable& mv) {
        for (int side = 0; side < 2; ++side) {
            auto* wall = world.CreateGameObject(side ? "WallR" : "WallL")->AddComponent<eng::BoxCollider2D>();
            wall->setSize({2, 20});
            // A deliberately wrong starting offset: left in place it would shift the collider by
            // 3, so the check for (0, 0) at the end proves that it gets reset.
            wall->setOffset({3, 3});
            (side ? mv.boxRight : mv.boxLeft) = wall;
        }
    });
    Frame();
    // The walls are 2 wide, so a centre at 5.4 + 1 = 6.4 puts the inner face exactly on the screen
    // edge.
    EXPECT_NEAR(m->boxLeft->transform().position().x, -(kDragHalfWidth + 1), 1e-4f);
    EXPECT_NEAR(m->boxRight->transform().position().x, kDragHalfWidth + 1, 1e-4f);
    EXPECT_NEAR(m->boxRight->transform().position().y, 0, 1e-5f);
    EXPECT_EQ(m->boxLeft->offset(), eng::Vec2(0, 0));
}

}  // namespace

namespace {

// A lift that falls in a pause is never seen; the next grab drops the object
// still held first, so two objects are never held at once.
TEST_F(MoveControllerTest, AGrabAfterALiftMissedInAPauseDropsTheOldObjectFirst) {
    pp::Movable* a = AddMovable("A", {-2, 0});
    pp::Movable* b = AddMovable("B", {2, 0});
    Frame();
    Down({-2, 0});
    Frame();
    // The pause has to begin before the lift, so that the controller does not handle the frame in
    // which the finger goes up.
    eng::Time::setTimeScale(0);
    Up({-2, 0});
    Frame();
    eng::Time::setTimeScale(1);
    Frame();
    EXPECT_TRUE(a->isChoosed) << "the lift fell in the pause";
    Down({2, 0});
    Frame();
    EXPECT_FALSE(a->isChoosed);
    EXPECT_FALSE(a->coll->isTrigger());
    EXPECT_EQ(controller->held(), b);
    Up({2, 0});
    Frame();
    // One place sound for A, dropped by the new grab, and one for B at its own lift.
    EXPECT_EQ(voices->Started("place"), 2);
}

}  // namespace

TEST(DragLevelValidation, NamesTheMovableWithoutARendererAndABadScale) {
    const std::string file = PP_TEST_FIXTURES "/game/bad_drag_level.json";
    std::string text;
    const auto errors = eng::Validator::ValidateFile(file, true);
    // Joining the messages lets the search below work whatever order the errors come in.
    for (const eng::SceneError& e : errors) text += e.what() + "\n";
    for (const char* want : {
             "object 'BadDrag/NoRenderer': component 'Movable': field 'spriteRenderer': a Movable needs a SpriteRenderer",
             "object 'BadDrag/Shrunk': component 'Movable': field 'scaleMultiple': must be at least 0 (is",
         })
        EXPECT_NE(text.find(want), std::string::npos) << want << "\nin:\n" << text;
    // The exact count rejects extra errors that the text search alone would let through.
    EXPECT_EQ(errors.size(), 2u) << text;
}

namespace {

// A held body whose collider stays solid (no `coll`) pushed into a wall: the
// physics step would shove it back out while the finger rests; it stays at
// the finger, and it leaves the drop at rest.
TEST_F(MoveControllerTest, ASolidHeldBodyStaysAtAStillFingerAgainstAWall) {
    eng::GameObject* wall = world.CreateGameObject("Wall");
    // A box 1 wide centred here spans 0.3 to 1.3. The held box ends at x = 0 and spans -0.5 to
    // 0.5, so the two overlap by 0.2 and the physics step has something to push apart.
    wall->transform().setPosition({0.8f, 0});
    wall->AddComponent<eng::BoxCollider2D>();
    wall->AddComponent<eng::Rigidbody2D>()->setBodyType(eng::RigidbodyType2D::Static);
    pp::Movable* m = AddMovable("Hammer", {-2, 0}, 0, [](eng::GameObject& go, pp::Movable& mv) {
        // Clearing coll keeps the collider from turning into a trigger while held; as a trigger it
        // would pass through the wall and the test would show nothing.
        mv.coll = nullptr;
        go.AddComponent<eng::Rigidbody2D>()->setGravityScale(0);
    });
    Frame();
    Down({-2, 0});
    Frame();
    // Ten moves of 0.2 bring the finger from -2 to 0.
    for (int i = 1; i <= 10; ++i) {
        Move({-2 + 0.2f * static_cast<float>(i), 0});
        Frame();
    }
    // No touch moves here, so the position must be held even in frames without a new finger
    // position to follow.
    for (int i = 0; i < 10; ++i) {
        Frame();
        EXPECT_NEAR(Pos(m).x, 0, 1e-4f) << "still frame " << i;
    }
    Up({0, 0});
    Frame();
    const auto* rb = m->gameObject().GetComponent<eng::Rigidbody2D>();
    // Speed built up by being carried or pushed out of the wall would otherwise throw the object
    // away at the moment of release.
    EXPECT_LT(std::abs(rb->velocity().x), 0.5f) << "no momentum from the held frames";
}

}  // namespace
