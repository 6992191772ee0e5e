// Rotate puzzles through real touches: a dragged piece follows the finger's
// angle and locks on release within the tolerance (signed, mirrored, at the
// edge), the grab takes the last hit, the win waits for every active piece
// and the completion animation; tapped pieces turn a quarter per finished
// turn, are solved on their accepted angles, and the tap stage wins or hands
// the level to a drag stage; the gates close once the level is over or paused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Validator.h"
#include "game/levels/rotate/RotateController.h"
#include "game/levels/rotate/TouchToRotate.h"
#include "game/mechanics/Rotation.h"
#include "game/mechanics/Rotationable.h"
#include "game/TapFixture.h"

using namespace taptest;

namespace {

// Turns degrees into radians, the unit std::cos and std::sin take.
constexpr float kRotDeg = 3.14159265f / 180.f;

// Builds both kinds of pieces and their controllers in code and drives them with touches stepped
// frame by frame. Drag tests use AddDisc, AddDragController and Turn; tap tests use AddTile,
// AddTapController and TapAndSettle.
class RotatePuzzleTest : public TapFixture {
protected:
    // The time scale is global, and a failed ASSERT can leave a test early, so it goes back to 1
    // here rather than trusting each test to do it.
    void TearDown() override {
        eng::Time::setTimeScale(1);
        TapFixture::TearDown();
    }

    // A disc of radius 1.3 at `at`, turned to `startZ`, drawn at `order`.
    pp::Rotationable* AddDisc(const std::string& name, eng::Vec2 at, float startZ, float target, int order = 0) {
        eng::GameObject* go = world.CreateGameObject(name);
        go->transform().setPosition(at);
        go->transform().setLocalEulerAngles({0, 0, startZ});
        // Turn touches points one unit from the centre, so a radius of 1.3 keeps the whole finger
        // path on the disc.
        go->AddComponent<eng::CircleCollider2D>()->setRadius(1.3f);
        // The order matters where colliders overlap: it decides which hit the probe reports last,
        // and so what a touch grabs.
        go->AddComponent<eng::SpriteRenderer>()->sortingOrder = order;
        auto* piece = go->AddComponent<pp::Rotationable>();
        piece->targetAngle = target;
        return piece;
    }
    // The clip names are what the tests pass to voices->Started to tell the turning sound from the
    // locking one. The tolerance is in degrees.
    pp::RotateController* AddDragController(std::vector<pp::Rotationable*> pieces, float tolerance) {
        auto* rc = world.CreateGameObject("RC")->AddComponent<pp::RotateController>();
        rc->minAngleHingeJoin = tolerance;
        rc->audioClipRotate = ToneClip("ratchet", 1.0);
        rc->audioClipCompleted = ToneClip("lock", 0.2);
        for (pp::Rotationable* p : pieces) rc->rotationables.push_back(p);
        return rc;
    }
    // Angles run counterclockwise from the positive x axis: around (0, 0), 0 gives (1, 0) and 90
    // gives (0, 1).
    static eng::Vec2 OnCircle(eng::Vec2 c, float deg) {
        return {c.x + std::cos(deg * kRotDeg), c.y + std::sin(deg * kRotDeg)};
    }
    // Touch at centre + (0, 1) (finger angle 90), move along the unit circle
    // by `sweep` degrees in 15 steps, then lift (unless `lift` is false).
    void Turn(eng::Vec2 centre, float sweep, bool lift = true) {
        // The touch gets a frame of its own before the first move, so the grab is made at finger
        // angle 90 and the whole sweep counts as turning.
        Down(OnCircle(centre, 90));
        Frame();
        // Small steps keep each change of angle well below half a turn, where its direction would
        // be unclear: a sweep of -60 moves 4 degrees a frame.
        for (int i = 1; i <= 15; ++i) {
            Move(OnCircle(centre, 90 + sweep * float(i) / 15.f));
            Frame();
        }
        // Leaves the finger down at the end of the sweep, so a test can look at the held piece and
        // must send the Up itself.
        if (!lift) return;
        Up(OnCircle(centre, 90 + sweep));
        Frame();
    }
    // Where the expected angle is near 0 or negative, the tests compare through DeltaAngle, which
    // treats 359.9 and -0.1 as the same direction.
    static float WorldZ(const pp::Rotationable* p) { return p->transform().eulerAngles().z; }

    // A tap tile of 1.9 x 1.9 at `at`, turned to `startZ`.
    pp::Rotation* AddTile(const std::string& name, eng::Vec2 at, float startZ, std::vector<float> accepted) {
        eng::GameObject* go = world.CreateGameObject(name);
        go->transform().setPosition(at);
        go->transform().setLocalEulerAngles({0, 0, startZ});
        // Tiles placed 2 apart leave a gap of 0.1, since each reaches 0.95 from its centre.
        go->AddComponent<eng::BoxCollider2D>()->setSize({1.9f, 1.9f});
        auto* tile = go->AddComponent<pp::Rotation>();
        tile->targetAngles = std::move(accepted);
        return tile;
    }
    // The object stays inactive while its fields are filled, so the controller first becomes
    // active with its pieces, speed and clip in place.
    pp::TouchToRotate* AddTapController(std::vector<pp::Rotation*> tiles, float speed = 360) {
        eng::GameObject* go = world.CreateGameObject("TTR");
        go->SetActive(false);
        auto* ttr = go->AddComponent<pp::TouchToRotate>();
        for (pp::Rotation* t : tiles) ttr->rotations.push_back(t);
        ttr->speedRotate = speed;
        ttr->pickAudioClip = ToneClip("click", 0.05);
        go->SetActive(true);
        return ttr;
    }
    static float LocalZ(const pp::Rotation* t) { return t->transform().localEulerAngles().z; }
    // A tap, then enough frames for a 360 deg/s quarter turn (0.25 s) to end.
    void TapAndSettle(eng::Vec2 at) {
        // Twenty frames outlast the 15 that a quarter turn needs at 360 degrees per second, so the
        // next tap meets a piece at rest.
        Tap(at);
        Frame(20);
    }
};

TEST_F(RotatePuzzleTest, ADraggedPieceFollowsTheFingerAndLocksWithinTheTolerance) {
    struct Case {
        const char* what;
        float start, target, tolerance;
        bool mirror;
        float release;  // the piece's angle when the finger lifts
        bool locks;
    };
    // The release angle is compared without its sign, so -28 counts as 28, 2 away from 30, and 46
    // is 1 away from the unsigned 45 of target -45. With mirroring, an angle above 90 also counts
    // as 180 minus itself: 150 as 30, 178 as 2. For 20 the mirror gives no help and 20 exceeds the
    // tolerance of 8.
    const Case cases[] = {
        {"+28 is 2 from 30", 0, 30, 5, false, 28, true},
        {"-28 is unsigned 28", 0, 30, 5, false, -28, true},
        {"36 is 6 from 30", 0, 30, 5, false, 36, false},
        {"just inside the edge", 0, 30, 5, false, 34.8f, true},
        {"just outside the edge", 0, 30, 5, false, 35.2f, false},
        {"150 mirrors to 30", 0, 30, 5, true, 150, true},
        {"150 without mirror is 120 off", 0, 30, 5, false, 150, false},
        {"a negative target compares unsigned", 90, -45, 3, false, 46, true},
        {"upside down mirrors to 0", 200, 0, 8, true, 178, true},
        {"mirror does not help below 90", 60, 0, 8, true, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pp::Rotationable* disc = AddDisc(std::string("Disc ") + c.what, {0, 0}, c.start, c.target);
        disc->isCanMirror = c.mirror;
        // The second disc already stands at its target angle but has not been locked by a drag, so
        // it still counts as open and keeps a lock of the first from winning the level.
        pp::RotateController* rc = AddDragController({disc, AddDisc("Other", {3, 5}, 0, 0)}, c.tolerance);
        rc->isCanVibrate = true;
        // The pulse count is shared by all cases, so it restarts here and the check below can ask
        // for exactly one or none.
        eng::Haptics::ResetCount();

        // The finger sweeps by the difference, since the piece turns as far as the finger does:
        // from 200 to 178 is a sweep of -22. It stays down so the angle can be read before a lock
        // changes it.
        Turn({0, 0}, c.release - c.start, false);
        ASSERT_EQ(rc->_rotationable, disc);
        EXPECT_NEAR(eng::Mathf::DeltaAngle(WorldZ(disc), c.release), 0, 0.05f) << "follows the finger's angle";
        EXPECT_GE(voices->Started("ratchet"), 1) << "the turning sound";
        // Lifts at the point of the last move, so the release itself adds no turn.
        Up(OnCircle({0, 0}, 90 + c.release - c.start));
        Frame();

        EXPECT_EQ(rc->_rotationable, nullptr) << "released either way";
        EXPECT_EQ(disc->isCompleted, c.locks);
        EXPECT_EQ(voices->Started("lock"), c.locks ? 1 : 0);
        EXPECT_EQ(eng::Haptics::playCount(), c.locks ? 1 : 0);
        // A lock lands on the target with its sign, even when the match was unsigned or mirrored:
        // a release at -28 jumps to 30, one at 46 to -45, and one at 178 to 0.
        if (c.locks)
            EXPECT_NEAR(eng::Mathf::DeltaAngle(disc->transform().localEulerAngles().z, c.target), 0, 1e-3f)
                << "snaps to the target";
        EXPECT_FALSE(gm->isCompleted) << "another piece is still free";

        // All cases share one world and one spot, so the old disc and controller must be gone
        // before the next disc appears at the origin. Clearing the voices restarts the sound
        // counts.
        world.Destroy(&disc->gameObject());
        world.Destroy(&rc->gameObject());
        Frame();
        voices->voices.clear();
    }
}

TEST_F(RotatePuzzleTest, TheGrabTakesTheLastHitAndALockedPieceStaysPut) {
    // A sweep of -60 brings this disc from 60 exactly to its target, so an unlocked disc
    // afterwards means that the grab failed, not that the angle missed.
    pp::Rotationable* disc = AddDisc("Disc", {0, 0}, 60, 0, 5);
    pp::Rotationable* free = AddDisc("Free", {0, 4}, 60, 0);
    // A background below the disc, so the probe reports it last.
    eng::GameObject* bg = world.CreateGameObject("Background");
    // The box reaches 2 sideways and 1.5 up and down, so it lies under the touch at (0, 1)
    // together with the disc.
    bg->AddComponent<eng::BoxCollider2D>()->setSize({4, 3});
    bg->AddComponent<eng::SpriteRenderer>()->sortingOrder = -20;
    pp::RotateController* rc = AddDragController({disc, free}, 8);

    Turn({0, 0}, -60);
    EXPECT_NEAR(WorldZ(disc), 60, 1e-3f) << "the background decided: nothing turned";
    EXPECT_FALSE(disc->isCompleted);

    // The disc drawn under the background is reported last: the grab succeeds.
    disc->gameObject().GetComponent<eng::SpriteRenderer>()->sortingOrder = -30;
    // The same gesture as before; the drawing order is the one thing that changed.
    Turn({0, 0}, -60);
    EXPECT_TRUE(disc->isCompleted);

    // The disc is still the last hit here, so it is its completed state that refuses the grab.
    Turn({0, 0}, 90);
    EXPECT_EQ(rc->_rotationable, nullptr);
    EXPECT_NEAR(eng::Mathf::DeltaAngle(WorldZ(disc), 0), 0, 1e-3f) << "a locked piece is never grabbed";
}

TEST_F(RotatePuzzleTest, InactivePiecesAreIgnoredAndTheWinWaitsForTheAnimation) {
    pp::Rotationable* a = AddDisc("A", {-2.6f, 0}, 60, 0);
    pp::Rotationable* b = AddDisc("B", {2.6f, 0}, 300, 0);
    pp::Rotationable* hidden = AddDisc("Hidden", {0, 4}, 90, 0);
    // This piece stands 90 degrees off its target, so the level could not be won below if inactive
    // pieces counted.
    hidden->gameObject().SetActive(false);
    pp::RotateController* rc = AddDragController({a, b, hidden}, 8);
    auto* anim = world.CreateGameObject("Frame")->AddComponent<eng::Animator>();
    // The animator starts disabled so that its being enabled later can come from the win alone.
    anim->setEnabled(false);
    rc->completedAnim = anim;
    rc->animDuration = 2;

    Turn({-2.6f, 0}, -60);
    EXPECT_TRUE(a->isCompleted);
    EXPECT_FALSE(gm->isCompleted);
    EXPECT_FALSE(anim->enabled());

    // Cleared before the winning lock, so the pulse counted below belongs to the win sequence.
    eng::Haptics::ResetCount();
    // B turns from 300 to 360, which reads as its target 0.
    Turn({2.6f, 0}, 60);
    EXPECT_TRUE(b->isCompleted);
    EXPECT_TRUE(anim->enabled()) << "the completion animation starts";
    EXPECT_TRUE(gm->isCompleted) << "the level is over at once";
    EXPECT_TRUE(rc->isCompleted);
    // At 60 frames a second, 100 frames are about 1.7 s, short of the 2 s delay; the 30 frames
    // after them pass it.
    Frame(100);
    EXPECT_EQ(eng::Haptics::playCount(), 0) << "the win sequence waits for animDuration";
    Frame(30);
    EXPECT_EQ(eng::Haptics::playCount(), 1) << "the win sequence's pulse after 2 s";
}

TEST_F(RotatePuzzleTest, DragsDoNothingWhilePausedOrOnceTheLevelIsOver) {
    pp::Rotationable* disc = AddDisc("Disc", {0, 0}, 60, 0);
    pp::RotateController* rc = AddDragController({disc, AddDisc("Other", {0, 4}, 0, 0)}, 8);

    // Frames still run at time scale 0, so the full gesture, touch to release, reaches the
    // controller while paused.
    eng::Time::setTimeScale(0);
    Turn({0, 0}, -60);
    eng::Time::setTimeScale(1);
    EXPECT_NEAR(WorldZ(disc), 60, 1e-3f) << "paused";
    EXPECT_FALSE(disc->isCompleted);

    // A grab held when the level ends is never released into a lock.
    Turn({0, 0}, -60, false);
    ASSERT_EQ(rc->_rotationable, disc);
    // Ends the level from outside while the disc is held at 0, its exact target, where a release
    // would otherwise lock it.
    gm->isCompleted = true;
    Up(OnCircle({0, 0}, 30));
    Frame();
    EXPECT_FALSE(disc->isCompleted);
    // A fresh drag would carry the disc to 30 if the controller still took touches.
    Turn({0, 0}, 30);
    EXPECT_NEAR(eng::Mathf::DeltaAngle(WorldZ(disc), 0), 0, 0.05f) << "level over: the last drag moved nothing";
}

TEST_F(RotatePuzzleTest, AFingerLiftedWhilePausedLeavesNoGrabForTheNextTouch) {
    pp::Rotationable* disc = AddDisc("Disc", {0, 0}, 60, 0);
    pp::RotateController* rc = AddDragController({disc, AddDisc("Other", {0, 4}, 0, 0)}, 8);
    // Stops at 40, far outside the tolerance of 8, so no lock can hide a grab that was kept.
    Turn({0, 0}, -20, false);
    ASSERT_EQ(rc->_rotationable, disc);
    eng::Time::setTimeScale(0);
    Up(OnCircle({0, 0}, 70));
    Frame();
    eng::Time::setTimeScale(1);
    // An unpaused frame with no finger down comes between the two touches, so the controller meets
    // the missing finger before it meets a new one.
    Frame();

    // The next touch starts on empty space and moves: nothing may turn.
    Down({3, -3});
    Frame();
    EXPECT_EQ(rc->_rotationable, nullptr);
    Move({3.5f, -2});
    Frame();
    // Still the 40 left by the first drag, 60 minus 20: the move across empty space turned
    // nothing.
    EXPECT_NEAR(WorldZ(disc), 40, 0.05f);
    Up({3.5f, -2});
    Frame();
    EXPECT_FALSE(disc->isCompleted);
}

TEST_F(RotatePuzzleTest, ALockedPieceShowsItsCompletedSpriteUpright) {
    auto tex = std::make_shared<eng::Texture2D>(4, 4, false);
    auto plain = eng::Sprite::Create(tex, {0, 0, 4, 4}), gold = eng::Sprite::Create(tex, {0, 0, 2, 2});
    pp::Rotationable* disc = AddDisc("Disc", {0, 0}, 100, 45);
    auto* sr = disc->gameObject().GetComponent<eng::SpriteRenderer>();
    sr->setSprite(plain);
    disc->spriteCompleted = gold;
    AddDragController({disc, AddDisc("Other", {0, 4}, 0, 0)}, 8);

    // Turns from 100 to 43, which is 2 away from the target 45 and within the tolerance of 8.
    Turn({0, 0}, -57);
    ASSERT_TRUE(disc->isCompleted);
    // The sprite and the upright angle are checked one frame after the lock. A piece with a
    // completed sprite ends at angle 0, unlike the plain pieces, which stay at their target.
    Frame();
    EXPECT_EQ(sr->sprite(), gold);
    EXPECT_NEAR(eng::Mathf::DeltaAngle(disc->transform().localEulerAngles().z, 0), 0, 1e-4f) << "drawn upright";
}

TEST_F(RotatePuzzleTest, TappedPiecesTurnAQuarterAndAreSolvedOnTheirAcceptedAngles) {
    struct Case {
        const char* what;
        float start;
        std::vector<float> accepted;
        int taps;
        float end;
        bool solved;
    };
    // Each tap adds 90 and a full turn reads as 0: 270 plus one tap, or 90 plus three, gives 360
    // and matches an accepted 0. Being solved follows the resting angle, so the last case loses it
    // by turning from 0 to 90.
    const Case cases[] = {
        {"from 0, one tap of {0, 180}", 0, {0, 180}, 1, 90, false},
        {"from 0, two taps of {0, 180}", 0, {0, 180}, 2, 180, true},
        {"from 90, one tap of {0, 180}", 90, {0, 180}, 1, 180, true},
        {"from 270, 360 reads as 0", 270, {0}, 1, 0, true},
        {"from 90, three taps land on 360", 90, {0}, 3, 0, true},
        {"a solved piece can be turned off", 0, {0}, 1, 90, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pp::Rotation* tile = AddTile(std::string("Tile ") + c.what, {0, 0}, c.start, c.accepted);
        pp::Rotation* other = AddTile("Other", {2, 0}, 90, {0});  // keeps the level open
        pp::TouchToRotate* ttr = AddTapController({tile, other});
        // The controller hands its speed to the pieces by the end of its first frame, before any
        // tap.
        Frame();
        EXPECT_EQ(tile->speedRotate, 360.f) << "copied from the controller";
        // Off centre, but inside the 0.95 half side of this tile and well clear of the neighbour,
        // which begins at x = 1.05.
        for (int i = 0; i < c.taps; ++i) TapAndSettle({0.5f, -0.5f});
        EXPECT_FALSE(tile->isRotating);
        // An exact comparison: a finished turn must rest on the multiple of 90 itself, with no
        // rounding left over from the frame steps.
        EXPECT_EQ(LocalZ(tile), c.end);
        EXPECT_EQ(tile->isCompleted, c.solved);
        EXPECT_EQ(voices->Started("click"), c.taps);
        EXPECT_FALSE(ttr->isCompleted);
        world.Destroy(&tile->gameObject());
        world.Destroy(&other->gameObject());
        world.Destroy(&ttr->gameObject());
        Frame();
        voices->voices.clear();
    }
}

TEST_F(RotatePuzzleTest, TapsDuringATurnAreIgnoredAndTheTurnTakesAQuarterSecond) {
    pp::Rotation* tile = AddTile("Tile", {0, 0}, 0, {180});
    AddTapController({tile});
    for (int i = 0; i < 3; ++i) Tap({0, 0});  // within 6 frames: the turn is under way
    EXPECT_TRUE(tile->isRotating);
    // 15 steps of 6 degrees from the frame after the first tap.
    Frame(8);
    EXPECT_TRUE(tile->isRotating) << "0.25 s are not over";
    // The taps took 6 frames, so 14 have passed at the check above and 17 at the next one, on
    // either side of the turn's end.
    Frame(3);
    EXPECT_FALSE(tile->isRotating);
    EXPECT_EQ(LocalZ(tile), 90.f) << "one turn only";
    EXPECT_EQ(voices->Started("click"), 1);
}

TEST_F(RotatePuzzleTest, TheTapStageWinsWhenEveryPieceIsSolved) {
    pp::Rotation* a = AddTile("A", {-2, 0}, 90, {0, 180});
    // Accepts all four resting angles, so it is solved from the start and A alone decides the win:
    // one tap takes A from 90 to 180.
    pp::Rotation* cross = AddTile("Cross", {2, 0}, 0, {0, 90, 180, 270});
    pp::TouchToRotate* ttr = AddTapController({a, cross});
    Frame(2);
    EXPECT_FALSE(gm->isCompleted);
    TapAndSettle({-2, 0});
    EXPECT_TRUE(ttr->isCompleted);
    EXPECT_TRUE(gm->isCompleted);

    TapAndSettle({2, 0});
    EXPECT_EQ(LocalZ(cross), 0.f) << "taps are ignored once the level is over";
}

TEST_F(RotatePuzzleTest, PiecesStartingSolvedCompleteTheTapStageOnItsFirstFrame) {
    pp::Rotation* a = AddTile("A", {-2, 0}, 90, {90, 270});
    pp::Rotation* b = AddTile("B", {2, 0}, 180, {180});
    pp::TouchToRotate* ttr = AddTapController({a, b});
    // No touch is sent: the stage checks its pieces in its first frame, not just after a turn.
    Frame();
    EXPECT_TRUE(ttr->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
}

TEST_F(RotatePuzzleTest, APausedTapStartsATurnThatMovesOnlyOnceTheGameResumes) {
    pp::Rotation* tile = AddTile("Tile", {0, 0}, 0, {90});
    // Never tapped and 90 short of its angle, so the stage stays open when the first tile is
    // solved.
    pp::Rotation* other = AddTile("Other", {2, 0}, 0, {90});
    pp::TouchToRotate* ttr = AddTapController({tile, other});
    Frame();
    eng::Time::setTimeScale(0);
    Tap({0, 0});
    // More frames than a whole turn needs, yet none of them advances game time.
    Frame(20);
    EXPECT_TRUE(tile->isRotating) << "the tap stage has no pause gate";
    EXPECT_EQ(LocalZ(tile), 0.f) << "no game time, no turn";
    eng::Time::setTimeScale(1);
    Frame(20);
    EXPECT_EQ(LocalZ(tile), 90.f);
    EXPECT_TRUE(tile->isCompleted);
    EXPECT_FALSE(ttr->isCompleted);
}

TEST_F(RotatePuzzleTest, TheTapStageHandsOverToTheDragStage) {
    // Three wheels at 90, 180 and 270 that accept only 0, over a dial at 0
    // that must reach 135.
    pp::Rotation* w1 = AddTile("Wheel1", {-1.6f, 2.5f}, 90, {0});
    pp::Rotation* w2 = AddTile("Wheel2", {0, 2.5f}, 180, {0});
    pp::Rotation* w3 = AddTile("Wheel3", {1.6f, 2.5f}, 270, {0});
    pp::Rotationable* dial = AddDisc("Dial", {0, -1.5f}, 0, 135);
    pp::RotateController* rc = AddDragController({dial}, 6);
    // The drag controller must start disabled; finishing the taps is what enables it.
    rc->setEnabled(false);
    pp::TouchToRotate* ttr = AddTapController({w1, w2, w3});
    ttr->rotationController = rc;

    // This sweep ends exactly on the dial's target, so it would lock if the drag stage were
    // listening.
    Turn({0, -1.5f}, 135);
    EXPECT_NEAR(WorldZ(dial), 0, 1e-3f) << "the drag stage waits for the taps";

    // Wheel1 needs three quarters to get from 90 to 360 and Wheel2 needs two from 180. Wheel3, one
    // short at 270, holds back the handover.
    for (int i = 0; i < 3; ++i) TapAndSettle({-1.6f, 2.5f});
    for (int i = 0; i < 2; ++i) TapAndSettle({0, 2.5f});
    EXPECT_FALSE(ttr->isCompleted);
    EXPECT_FALSE(rc->enabled());
    TapAndSettle({1.6f, 2.5f});

    EXPECT_TRUE(ttr->isCompleted);
    EXPECT_FALSE(gm->isCompleted) << "handed over, not won";
    EXPECT_TRUE(rc->enabled());
    // Besides ending at 0, each wheel has its collider switched off by the handover, so it can no
    // longer be hit by the drags that follow.
    for (pp::Rotation* w : {w1, w2, w3}) {
        EXPECT_EQ(LocalZ(w), 0.f);
        EXPECT_FALSE(w->gameObject().GetComponent<eng::BoxCollider2D>()->enabled()) << w->gameObject().name;
    }
    TapAndSettle({-1.6f, 2.5f});
    EXPECT_EQ(LocalZ(w1), 0.f) << "the done tap stage ignores taps";

    // The dial is the drag stage's one piece, so locking it at 2 degrees from 135, within the
    // tolerance of 6, also wins the level.
    Turn({0, -1.5f}, 137);  // finger from 90 to 227: the dial reads 137
    EXPECT_TRUE(dial->isCompleted);
    EXPECT_TRUE(rc->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
}

// Needs no world: the level file is only checked, not played, and is expected to be faulty.
TEST(RotatePuzzleValidation, NamesEveryBrokenField) {
    const std::string file = PP_TEST_FIXTURES "/game/bad_rotate_level.json";
    std::string text;
    // All messages are joined into one text, so the order in which they are reported does not
    // matter and a failed search can print everything that was found.
    for (const eng::SceneError& e : eng::Validator::ValidateFile(file, true)) text += e.what() + "\n";
    for (const char* want : {
             "object 'BadRotate': component 'RotateController': field 'rotationables': is required: empty",
             "object 'BadRotate': component 'RotateController': field 'minAngleHingeJoin': must be in 0..180",
             "object 'BadRotate': component 'RotateController': field 'animDuration': must be at least 0",
             "object 'BadRotate/Taps': component 'TouchToRotate': field 'speedRotate': must be greater than 0",
             "object 'BadRotate/Taps': component 'TouchToRotate': field 'rotations': entry 0 is empty",
             "object 'BadRotate/Tile': component 'Rotation': field 'targetAngles': is required: empty",
         })
        EXPECT_NE(text.find(want), std::string::npos) << want << "\nin:\n" << text;
}

}  // namespace
