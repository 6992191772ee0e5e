// Sliders and their followers through real touches: the knob moves by the
// finger's travel along its axis and is clamped at the limits, sliding and
// turning followers keep pace with it and lock near their targets when the
// finger lifts, and the level is won once every follower is locked.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/scene/Validator.h"
#include "game/levels/slider/DragController.h"
#include "game/levels/slider/DragToDrag.h"
#include "game/levels/slider/DragToRotation.h"
#include "game/levels/slider/StateManager.h"
#include "game/mechanics/Dragable.h"
#include "game/TapFixture.h"

using namespace taptest;

namespace {

// Tolerance for positions, in world units. Angles are checked with looser bounds written out at
// each use, 1e-3 or 1e-2 degrees.
constexpr float kSliderEps = 1e-4f;

// Base for the tests below: one level object carries the drag controller, and the knobs and
// markers made by the helpers become its children. FollowerTest and SliderLevelTest extend it with
// their own knob and followers.
class SliderTest : public TapFixture {
protected:
    // The base set-up has to come first, because the world used on the next line belongs to it.
    // The clip names matter: the sound test counts started voices by "pick", "place" and
    // "ratchet".
    void SetUp() override {
        TapFixture::SetUp();
        level = world.CreateGameObject("Level");
        controller = level->AddComponent<pp::DragController>();
        controller->audioClipPick = ToneClip("pick", 0.05);
        controller->audioClipPlace = ToneClip("place", 0.05);
        controller->audioClipDrag = ToneClip("ratchet", 0.05);
    }
    // Returns the transform rather than the object, since limits, targets and the movable object
    // are all assigned as transforms. A marker has no collider, so a touch cannot land on it.
    eng::Transform* Marker(const std::string& name, eng::Vec3 at) {
        eng::GameObject* go = world.CreateGameObject(name, &level->transform());
        go->transform().setPosition(at);
        return &go->transform();
    }
    // A 1 x 1 knob at `at`.
    pp::Dragable* Knob(eng::Vec3 at, pp::Dragable::TypeDrag type = pp::Dragable::TypeDrag::horizontal) {
        eng::GameObject* go = world.CreateGameObject("Knob", &level->transform());
        go->transform().setPosition(at);
        go->AddComponent<eng::BoxCollider2D>();
        auto* d = go->AddComponent<pp::Dragable>();
        d->typeDrag = type;
        return d;
    }
    // A tap on empty space: a touch whose last frame is Ended, over nothing.
    void LiftElsewhere() { Tap({-5, 9}); }

    eng::GameObject* level = nullptr;
    pp::DragController* controller = nullptr;
};

// Runs each row of the table on a fresh knob: place it, add its limits, put the finger down, move
// through the listed points, lift, then compare the resting position on all three axes.
TEST_F(SliderTest, TheKnobFollowsTheFingersTravelAlongItsAxisWithinItsLimits) {
    using TD = pp::Dragable::TypeDrag;
    struct Case {
        const char* name;
        TD type;
        eng::Vec3 start;
        bool limits;       // horizontal: x -2..2; vertical: y -2..2
        bool onlyOneLimit;  // just maxLeft / maxUp: ignored
        // Points are offsets from the knob's start, not world positions: with a start at x 1, the
        // offset 3 is a finger at world x 4.
        std::vector<eng::Vec2> fingers;  // down at [0], then moves (grab point = knob + [0])
        eng::Vec3 end;
    };
    // The first two rows belong together. From x 1, a finger travel of 3 would reach 4 but is held
    // at 2; moving the finger back by 1 then gives 1. Travel is therefore counted from the clamped
    // position: measured from the grab point, the knob would still be wanted at 3 and would stay
    // stuck at the limit.
    const std::vector<Case> cases = {
        {"3 right from x 1 stops at the right limit", TD::horizontal, {1, 0, 0}, true, false, {{0, 0}, {3, 0}}, {2, 0, 0}},
        {"back left from the limit moves at once", TD::horizontal, {1, 0, 0}, true, false,
         {{0, 0}, {3, 0}, {2, 0}}, {1, 0, 0}},
        {"left past the left limit", TD::horizontal, {0, 0, 0}, true, false, {{0, 0}, {-4, 0}}, {-2, 0, 0}},
        {"a grab off-centre keeps the offset; the finger's y is ignored", TD::horizontal, {0, 0, 0}, true, false,
         {{0.4f, 0.3f}, {1.4f, 2.3f}}, {1, 0, 0}},
        {"no limits: free travel", TD::horizontal, {0, 0, 0}, false, false, {{0, 0}, {4, 0}}, {4, 0, 0}},
        {"one limit of the pair is ignored", TD::horizontal, {0, 0, 0}, false, true, {{0, 0}, {-4, 0}}, {-4, 0, 0}},
        {"starting at z 5 it comes to z 0", TD::horizontal, {0, 0, 5}, true, false, {{0, 0}, {0.5f, 0}}, {0.5f, 0, 0}},
        {"vertical: up, the finger's x ignored", TD::vertical, {0, 0, 0}, true, false, {{0, 0}, {1, 1.5f}}, {0, 1.5f, 0}},
        {"vertical: down past the lower limit", TD::vertical, {0, 0, 0}, true, false, {{0, 0}, {0, -5}}, {0, -2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pp::Dragable* knob = Knob(c.start, c.type);
        const bool h = c.type == TD::horizontal;
        // The limit markers sit off the knob's line on purpose, at y 5 for a horizontal knob and x
        // 3 for a vertical one, so a pass shows that only the coordinate along the axis counts as
        // a limit.
        if (c.limits) {
            (h ? knob->maxLeft : knob->maxDown) = Marker("Low", h ? eng::Vec3{-2, 5, 0} : eng::Vec3{3, -2, 0});
            (h ? knob->maxRight : knob->maxUp) = Marker("High", h ? eng::Vec3{2, 5, 0} : eng::Vec3{3, 2, 0});
        }
        // The lone upper limit is put at -3, below the start at 0, so obeying it would change the
        // result. The expected end is the finger's full travel, -4.
        if (c.onlyOneLimit) (h ? knob->maxRight : knob->maxUp) = Marker("High", {-3, -3, 0});
        Frame();
        const eng::Vec2 base{c.start.x, c.start.y};
        Down(base + c.fingers[0]);
        Frame();
        // Starts at 1 because point 0 was the touch down; each leg runs from the previous point to
        // this one.
        for (std::size_t i = 1; i < c.fingers.size(); ++i) {
            // Several small moves, as a finger reports them.
            const eng::Vec2 from = base + c.fingers[i - 1], to = base + c.fingers[i];
            // Eight equal steps per leg, with a frame after each so that the move is processed: a
            // leg of 3 units advances 0.375 at a time. The last step lands exactly on the leg's
            // end.
            for (int s = 1; s <= 8; ++s) {
                Move(from + (to - from) * (float(s) / 8));
                Frame();
            }
        }
        // Lifts where the last move ended, so the lift itself adds no travel.
        Up(base + c.fingers.back());
        Frame();
        const eng::Vec3 p = knob->transform().position();
        EXPECT_NEAR(p.x, c.end.x, kSliderEps);
        EXPECT_NEAR(p.y, c.end.y, kSliderEps);
        EXPECT_NEAR(p.z, c.end.z, kSliderEps);
        EXPECT_FALSE(controller->_dragable) << "released on lift";
        // Knobs of earlier rows stay in the world, and many rows start at the same spot. Switching
        // this one off keeps it from taking the next row's touch.
        knob->gameObject().SetActive(false);
    }
}

// With movableObjectTransform set, the knob is only the handle: the touch must hit the knob's
// collider, while the travel goes to the other transform.
TEST_F(SliderTest, TheMovingObjectMayBeAnotherObject) {
    pp::Dragable* knob = Knob({0, 0, 0});
    // Placed at y 3, away from the finger's path along y 0, so it can only move by way of the
    // knob.
    eng::Transform* carriage = Marker("Carriage", {0, 3, 0});
    knob->movableObjectTransform = carriage;
    Frame();
    Drag({0, 0}, {1.5f, 0});
    EXPECT_NEAR(carriage->position().x, 1.5f, kSliderEps);
    EXPECT_NEAR(knob->transform().position().x, 0, kSliderEps) << "the grabbed object itself stays";
}

// The cases share one knob and run in order. Each must leave it at x 0 and restore the flag it
// changed, because the next case grabs at the same place and would otherwise pass for the wrong
// reason.
TEST_F(SliderTest, TouchesThatMoveNothing) {
    pp::Dragable* knob = Knob({0, 0, 0});
    Frame();
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Case> cases = {
        {"finger down beside the knob, then across it", [&] { Drag({-3, 0}, {3, 0}); }},
        {"the slider is completed", [&] {
             knob->isCompleted = true;
             Drag({0, 0}, {2, 0});
             knob->isCompleted = false;
         }},
        {"the level is over", [&] {
             gm->isCompleted = true;
             Drag({0, 0}, {2, 0});
             gm->isCompleted = false;
         }},
        {"the game is paused", [&] {
             // The time scale is set through a static call and does not belong to the knob or the
             // level, so it has to be put back to 1 before anything else runs.
             eng::Time::setTimeScale(0);
             Drag({0, 0}, {2, 0});
             eng::Time::setTimeScale(1);
         }},
    };
    for (const Case& c : cases) {
        c.act();
        EXPECT_NEAR(knob->transform().position().x, 0, kSliderEps) << c.name;
    }
}

// A completed slider can still be grabbed: it plays the pick and place sounds and zooms like a
// free one. Only the movement, and with it the ratchet sound, is withheld.
TEST_F(SliderTest, GrabSoundsZoomAndReleaseEvenOnACompletedSlider) {
    // A minimal two-state controller built by hand and shared by the animators of both passes.
    // State 0 is Idle and state 1 is Big; Zoom leads from Idle to Big and Shrink leads back.
    auto anim = std::make_shared<eng::AnimatorController>();
    anim->parameters = {{"Zoom", eng::Animator::StringToHash("Zoom"), eng::AnimatorParameterType::Trigger},
                        {"Shrink", eng::Animator::StringToHash("Shrink"), eng::AnimatorParameterType::Trigger}};
    for (const char* n : {"Idle", "Big"}) {
        eng::AnimatorState st;
        st.name = n;
        // The full path hash includes the layer name, as in "Base Layer.Idle", while the short
        // hash below covers the state name alone.
        st.fullPathHash = eng::Animator::StringToHash(std::string("Base Layer.") + n);
        st.shortNameHash = eng::Animator::StringToHash(n);
        anim->states.push_back(st);
    }
    // Destinations and parameters are given by index: this one goes to state 1 when parameter 0,
    // Zoom, is set. The order of the two lists above must therefore not change on its own.
    anim->states[0].transitions.push_back({1, {{0, eng::AnimatorConditionMode::If, 0}}});
    anim->states[1].transitions.push_back({0, {{1, eng::AnimatorConditionMode::If, 0}}});

    for (bool completed : {false, true}) {
        SCOPED_TRACE(completed ? "completed" : "free");
        // Clears the recorded voices so that the counts below start from zero in each pass.
        voices->voices.clear();
        pp::Dragable* knob = Knob({0, 0, 0});
        knob->isCompleted = completed;
        auto* a = knob->gameObject().AddComponent<eng::Animator>();
        a->controller = anim;
        Frame();
        Down({0, 0});
        Frame();
        EXPECT_EQ(voices->Started("pick"), 1);
        // The state is read one frame after the grab, which gives the animator time to act on the
        // trigger. The lift below waits a second frame for the same reason.
        Frame();
        EXPECT_EQ(a->currentStateName(), "Big");
        Move({0.5f, 0});
        Frame();
        EXPECT_EQ(voices->Started("ratchet"), 0) << "the pick still sounds: the source is busy";
        // Lets the pick sound run out. The ratchet starts only on a free source, so without this
        // wait the next step would stay silent on a free slider too.
        Frame(6);
        Move({1, 0});
        Frame();
        EXPECT_EQ(voices->Started("ratchet"), completed ? 0 : 1) << "a free source, a real step";
        Up({1, 0});
        Frame();
        Frame();
        EXPECT_EQ(voices->Started("place"), 1);
        EXPECT_GE(voices->Stopped(), 1) << "the lift stops the effect source first";
        EXPECT_EQ(a->currentStateName(), "Idle");
        knob->gameObject().SetActive(false);
    }
    // A lift that holds nothing only stops the source.
    voices->voices.clear();
    Tap({-4, 4});
    EXPECT_EQ(voices->Started("place"), 0);
}

// Followers driven by setting the slider's position straight: the rule is
// about the slider's travel, whatever moved it.
class FollowerTest : public SliderTest {
protected:
    // The knob gets no limits, so tests can shift it freely. The far marker at y 50 is the default
    // target for sliding followers; nothing here comes near it, so they do not lock while their
    // movement is measured.
    void SetUp() override {
        SliderTest::SetUp();
        knob = Knob({0, -5, 0});
        far = Marker("Far", {0, 50, 0});
    }
    // Builds a follower tied to the shared knob. The angle turns the object itself, and with it
    // the local axis it slides along. Tests about locking replace the far target afterwards.
    pp::DragToDrag* Slide(pp::DragToDrag::TypeDrag type, eng::Vec3 at, float zAngle = 0) {
        eng::GameObject* go = world.CreateGameObject("Slide", &level->transform());
        go->transform().setPosition(at);
        go->transform().setLocalEulerAngles({0, 0, zAngle});
        auto* f = go->AddComponent<pp::DragToDrag>();
        f->typeDrag = type;
        f->dragable = knob;
        f->targetTransform = far;
        return f;
    }
    pp::DragToRotation* Wheel(float zAngle, float target = 90) {
        eng::GameObject* go = world.CreateGameObject("Wheel", &level->transform());
        go->transform().setLocalEulerAngles({0, 0, zAngle});
        auto* f = go->AddComponent<pp::DragToRotation>();
        f->dragable = knob;
        f->targetAngle = target;
        return f;
    }
    // Shifts the knob by a relative amount and runs one frame so the followers can react. It
    // bypasses touch, limits and the drag controller, and shifts add up from call to call.
    void MoveKnob(eng::Vec3 by) {
        knob->transform().setPosition(knob->transform().position() + by);
        Frame();
    }
    pp::Dragable* knob = nullptr;
    eng::Transform* far = nullptr;
};

// The follower moves two units for each unit of slider travel, so a shift of 0.5 gives 1.
TEST_F(FollowerTest, SlidingFollowersMoveTwiceTheSlidersTravelAlongTheirOwnAxis) {
    using T = pp::DragToDrag::TypeDrag;
    struct Case {
        const char* name;
        T type;
        float zAngle;
        eng::Vec3 knobMove;
        eng::Vec3 expected;  // follower displacement
    };
    // The rows fix the sign rule. On a horizontal move, right counts as plus and left as minus. On
    // a vertical move both directions count as plus: down 0.5 still lifts a Top follower by 1, and
    // up 0.5 still lowers a Down follower by 1.
    const std::vector<Case> cases = {
        {"Top, slider right 0.5", T::Top, 0, {0.5f, 0, 0}, {0, 1, 0}},
        {"Top, slider left 0.5", T::Top, 0, {-0.5f, 0, 0}, {0, -1, 0}},
        {"Down, slider right 0.5", T::Down, 0, {0.5f, 0, 0}, {0, -1, 0}},
        {"Right, slider right 0.5", T::Right, 0, {0.5f, 0, 0}, {1, 0, 0}},
        {"Left, slider right 0.5", T::Left, 0, {0.5f, 0, 0}, {-1, 0, 0}},
        {"Left, slider left 0.5", T::Left, 0, {-0.5f, 0, 0}, {1, 0, 0}},
        {"Top turned 90: its up points left", T::Top, 90, {0.5f, 0, 0}, {-1, 0, 0}},
        {"Top on a vertical slider going down still counts as +", T::Top, 0, {0, -0.5f, 0}, {0, 1, 0}},
        {"Down on a vertical slider going up", T::Down, 0, {0, 0.5f, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pp::DragToDrag* f = Slide(c.type, {1, 1, 0}, c.zAngle);
        // This frame comes before the shift so that the follower starts from the knob's present
        // position. The knob is not put back between rows, and its earlier shifts must not count
        // as travel.
        Frame();
        MoveKnob(c.knobMove);
        const eng::Vec3 d = f->transform().position() - eng::Vec3{1, 1, 0};
        EXPECT_NEAR(d.x, c.expected.x, kSliderEps);
        EXPECT_NEAR(d.y, c.expected.y, kSliderEps);
        EXPECT_NEAR(d.z, c.expected.z, kSliderEps);
        // The displacement is compared with itself after two idle frames, which shows that travel
        // is consumed once and not applied again.
        Frame(2);
        EXPECT_NEAR((f->transform().position() - eng::Vec3{1, 1, 0} - d).magnitude(), 0, kSliderEps)
            << "a resting slider moves nothing";
        f->gameObject().SetActive(false);
    }
}

TEST_F(FollowerTest, ASlidingFollowerLocksWhenNoFingerIsDownNearItsTarget) {
    struct Case {
        float offset;
        bool locks;
    };
    // The offsets bracket the lock distance: 0.1999 still locks and 0.25 does not. A follower that
    // locks is also placed exactly on its target, so its y reads 3 instead of 2.85 in the first
    // row.
    for (const Case& c : std::vector<Case>{{0.15f, true}, {0.2f - 1e-4f, true}, {0.25f, false}}) {
        SCOPED_TRACE(c.offset);
        eng::Transform* target = Marker("Target", {2, 3, 0});
        pp::DragToDrag* f = Slide(pp::DragToDrag::TypeDrag::Top, {2, 3 - c.offset, 0});
        f->targetTransform = target;
        Frame();
        EXPECT_EQ(f->isCompleted, c.locks);
        const eng::Vec3 p = f->transform().position();
        EXPECT_NEAR(p.y, c.locks ? 3 : 3 - c.offset, kSliderEps) << (c.locks ? "snapped on" : "stays");
        f->gameObject().SetActive(false);
    }

    // Locked, then dragged away with a finger down: the lock holds until the lift.
    eng::Transform* target = Marker("Target", {2, 3, 0});
    pp::DragToDrag* f = Slide(pp::DragToDrag::TypeDrag::Top, {2, 3, 0});
    f->targetTransform = target;
    Frame();
    ASSERT_TRUE(f->isCompleted);
    // The final false keeps the finger down after the drag. The knob travels 1, so the follower
    // rises 2, from 3 to 5: being locked does not stop it from following.
    Drag({0, -5}, {1, -5}, 10, false);
    EXPECT_NEAR(f->transform().position().y, 5, kSliderEps);
    EXPECT_TRUE(f->isCompleted) << "judged only while no finger is down";
    Up({1, -5});
    // Two frames, because the finger is still reported in the frame of the lift; the follower can
    // judge its distance only in the one after.
    Frame(2);
    EXPECT_FALSE(f->isCompleted) << "let go far from the target: unlocked";
}

// The turn is 50 degrees per unit of travel: 0.1 gives 5, and then -0.2 takes off 10, which leaves
// -5 and reads back as 355.
TEST_F(FollowerTest, ATurningFollowerTurnsFiftyDegreesPerUnitAndLocksOnTheLift) {
    pp::DragToRotation* w = Wheel(0);
    Frame();
    MoveKnob({0.1f, 0, 0});
    EXPECT_NEAR(w->transform().localEulerAngles().z, 5, 1e-3f);
    MoveKnob({-0.2f, 0, 0});
    EXPECT_NEAR(w->transform().localEulerAngles().z, 355, 1e-3f) << "left turns back";
    w->gameObject().SetActive(false);

    struct Case {
        float angle;
        float target;
        bool locks;
    };
    // The angles bracket the tolerance: 2.9 degrees off locks and 3.1 does not. The difference is
    // taken without wrapping round the circle, so 359 against 0 counts as 359 apart and stays
    // unlocked, while 1 against 0 locks.
    for (const Case& c : std::vector<Case>{{87.5f, 90, true}, {86.9f, 90, false}, {92.9f, 90, true},
                                           {359, 0, false}, {1, 0, true}}) {
        SCOPED_TRACE(std::to_string(c.angle) + " to " + std::to_string(c.target));
        pp::DragToRotation* r = Wheel(c.angle, c.target);
        // Idle frames without a touch must not lock the wheel, even at a matching angle. This
        // differs from sliding followers, which lock as soon as no finger is down.
        Frame(3);
        EXPECT_FALSE(r->isCompleted) << "no lift yet";
        LiftElsewhere();
        EXPECT_EQ(r->isCompleted, c.locks);
        EXPECT_NEAR(r->transform().localEulerAngles().z, c.locks ? c.target : c.angle, 1e-3f);
        r->gameObject().SetActive(false);
    }
}

// Pausing blocks the drag of a knob, but followers still react if the knob is moved by other
// means. Only the completed game flag stops them.
TEST_F(FollowerTest, FollowersStopOnceTheLevelIsOverButNotWhilePaused) {
    pp::DragToDrag* f = Slide(pp::DragToDrag::TypeDrag::Top, {1, 1, 0});
    pp::DragToRotation* w = Wheel(0);
    Frame();
    eng::Time::setTimeScale(0);
    // A shift of 0.1 raises the sliding follower by 0.2, to 1.2, and turns the wheel by 5 degrees.
    // The same shift after the level is over must leave both values as they are.
    MoveKnob({0.1f, 0, 0});
    eng::Time::setTimeScale(1);
    EXPECT_NEAR(f->transform().position().y, 1.2f, kSliderEps) << "no pause test";
    EXPECT_NEAR(w->transform().localEulerAngles().z, 5, 1e-3f);
    gm->isCompleted = true;
    MoveKnob({0.1f, 0, 0});
    EXPECT_NEAR(f->transform().position().y, 1.2f, kSliderEps);
    EXPECT_NEAR(w->transform().localEulerAngles().z, 5, 1e-3f);
}

// The flag level: knob between stops at x -0.9 and 0.9, a flag to raise 3.6
// and a wheel to turn 90 degrees.
class SliderLevelTest : public SliderTest {
protected:
    // The numbers fit together: the stops allow a travel of 1.8, which raises the flag by 3.6,
    // from 1 to 4.6, and turns the wheel by 90 degrees. Changing a stop, a start or a target means
    // changing the others.
    void SetUp() override {
        SliderTest::SetUp();
        knob = Knob({-0.9f, -5, 0});
        knob->maxLeft = Marker("StopL", {-0.9f, -5, 0});
        knob->maxRight = Marker("StopR", {0.9f, -5, 0});
        eng::GameObject* flagGo = world.CreateGameObject("Flag", &level->transform());
        flagGo->transform().setPosition({-2, 1, 0});
        flag = flagGo->AddComponent<pp::DragToDrag>();
        flag->typeDrag = pp::DragToDrag::TypeDrag::Top;
        flag->dragable = knob;
        flag->targetTransform = Marker("FlagTop", {-2, 4.6f, 0});
        eng::GameObject* wheelGo = world.CreateGameObject("Wheel", &level->transform());
        wheelGo->transform().setPosition({2.5f, -3, 0});
        wheel = wheelGo->AddComponent<pp::DragToRotation>();
        wheel->dragable = knob;
        wheel->targetAngle = 90;
        state = level->AddComponent<pp::StateManager>();
        // Both lists must be filled before the first frame runs, since a state manager with empty
        // lists wins at once.
        state->dragToDrags = {flag};
        state->dragToRotations = {wheel};
        Frame();
    }
    pp::Dragable* knob = nullptr;
    pp::DragToDrag* flag = nullptr;
    pp::DragToRotation* wheel = nullptr;
    pp::StateManager* state = nullptr;
};

TEST_F(SliderLevelTest, DraggingTheKnobToTheStopLocksBothFollowersAndWins) {
    // The finger goes 0.6 past the right stop and stays down. The followers keep pace with the
    // knob, not the finger, so they end at their targets and do not overshoot.
    Drag({-0.9f, -5}, {1.5f, -5}, 20, false);
    EXPECT_NEAR(knob->transform().position().x, 0.9f, kSliderEps);
    EXPECT_NEAR(flag->transform().position().y, 4.6f, 1e-3f);
    EXPECT_NEAR(wheel->transform().localEulerAngles().z, 90, 1e-2f);
    // Both followers already stand on their targets, but neither locks while the finger is down,
    // so the level is not won yet.
    EXPECT_FALSE(state->isCompleted);
    Up({1.5f, -5});
    Frame();
    EXPECT_TRUE(wheel->isCompleted) << "the wheel locks on the lift frame";
    EXPECT_FALSE(flag->isCompleted) << "a finger was still reported";
    // Gives the flag a frame with no finger reported, and the state manager the chance to see both
    // followers locked.
    Frame(2);
    EXPECT_TRUE(flag->isCompleted);
    EXPECT_TRUE(state->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
    EXPECT_TRUE(state->_isCheck);
    // Over: the knob no longer moves.
    Drag({0.9f, -5}, {-0.5f, -5});
    EXPECT_NEAR(knob->transform().position().x, 0.9f, kSliderEps);
}

TEST_F(SliderLevelTest, StoppingShortOfTheStopWinsNothing) {
    // Stops at 0.7, a travel of 1.6: the flag reaches 4.2 and the wheel 80 degrees, both outside
    // their lock ranges, so the lift locks nothing.
    Drag({-0.9f, -5}, {0.7f, -5}, 20);
    Frame(3);
    EXPECT_FALSE(flag->isCompleted) << "flag 0.4 below its top";
    EXPECT_FALSE(wheel->isCompleted) << "wheel at 80 degrees";
    EXPECT_FALSE(state->isCompleted);
    EXPECT_FALSE(gm->isCompleted);
    // The rest of the way in a second drag wins.
    Drag({0.7f, -5}, {1.2f, -5}, 10);
    Frame(2);
    EXPECT_TRUE(state->isCompleted);
}

TEST_F(SliderLevelTest, OneFollowerLockedIsNotEnough) {
    // Set by hand, without a touch. With no lift to judge it again the wheel keeps the flag, while
    // the flag object stays 3.6 below its target and unlocked.
    wheel->isCompleted = true;
    Frame(3);
    EXPECT_FALSE(state->isCompleted);
    // An empty list counts as fulfilled, so only the wheel is left to decide.
    state->dragToDrags.clear();
    Frame();
    EXPECT_TRUE(state->isCompleted) << "the remaining list is all locked";
}

// With nothing to wait for, the condition holds from the start and the game is marked as completed
// too.
TEST_F(SliderTest, EmptyFollowerListsWinOnTheFirstFrame) {
    auto* s = level->AddComponent<pp::StateManager>();
    Frame();
    EXPECT_TRUE(s->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
}

// The components are created with their references unset, and two further faults are planted: a
// negative minimum angle and a null list entry.
TEST_F(SliderTest, SceneChecksNameTheMissingField) {
    pp::Dragable* knob = Knob({0, 0, 0});
    auto* slide = world.CreateGameObject("S")->AddComponent<pp::DragToDrag>();
    auto* turn = world.CreateGameObject("R")->AddComponent<pp::DragToRotation>();
    auto* state = world.CreateGameObject("M")->AddComponent<pp::StateManager>();
    turn->minAngleHinger = -1;
    // Entries are numbered from 0, so the null in second place is reported as entry 1.
    state->dragToDrags = {slide, nullptr};
    // Runs the validator on one object and gathers each report as "field: message", the form the
    // expectations below look for.
    auto problems = [](const eng::Object& o) {
        std::vector<std::string> out;
        eng::Validator::CheckObject(o, [&](std::string_view f, std::string_view m) {
            out.push_back(std::string(f) + ": " + std::string(m));
        });
        return out;
    };
    const std::vector<std::string> s = problems(*slide), r = problems(*turn), m = problems(*state);
    // Passes if some report begins with the given text; what follows it may vary. Searching
    // backwards from position 0 can match only at the very start of the string.
    auto has = [](const std::vector<std::string>& v, const std::string& prefix) {
        for (const std::string& e : v)
            if (e.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has(s, "dragable: is required")) << ::testing::PrintToString(s);
    EXPECT_TRUE(has(s, "targetTransform: is required")) << ::testing::PrintToString(s);
    EXPECT_TRUE(has(r, "dragable: is required")) << ::testing::PrintToString(r);
    EXPECT_TRUE(has(r, "minAngleHinger: must be at least 0")) << ::testing::PrintToString(r);
    EXPECT_TRUE(has(m, "dragToDrags: entry 1 is empty")) << ::testing::PrintToString(m);
    EXPECT_TRUE(problems(*knob).empty()) << "a slider needs no limits";
    // Once both references are set the same component must give no reports, which shows that the
    // earlier ones came from the empty fields alone.
    slide->dragable = knob;
    slide->targetTransform = &knob->transform();
    EXPECT_TRUE(problems(*slide).empty());
}

}  // namespace
