// The shell game: cup movement, the pair draw, the swap arcs, pass flow,
// ignored taps, the mends for broken data (run time and validator), and the
// real level template played to a win.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/TemplateCache.h"
#include "engine/scene/Validator.h"
#include "engine/text/TextLabel.h"
#include "game/flow/GameManager.h"
#include "game/levels/shell/TossController.h"
#include "game/levels/shell/Tossable.h"
#include "support/Files.h"
#include "support/GlTestContext.h"

using namespace eng;
using pp::DataDifficulty;
using pp::GameManager;
using pp::TossController;
using pp::Tossable;

namespace fs = std::filesystem;

namespace {

// The fixed step of the tests: 60 frames are one second, which is how the frame counts below are
// worked out.
constexpr double kFrame = 1.0 / 60;
// The y of the row the cups stand on. Build places them here, and the tests compare against it to
// tell a landed cup from a moving one.
constexpr float kRestY = -1;

// Presses finger 0 at a world point for one frame, releases it in the next.
void Tap(World& world, Vec3 at) {
    // Input is fed in screen coordinates, so a main camera must exist. The point is worked out
    // once, so the release lands where the press did even if the cup has moved. A tap costs two
    // ticks, which the timing sums have to add.
    const Vec3 s = Camera::main()->WorldToScreenPoint(at);
    InputSystem::instance().FingerDown(0, {s.x, s.y});
    world.Tick(kFrame);
    InputSystem::instance().FingerUp(0, {s.x, s.y});
    world.Tick(kFrame);
}

// Ticks until `done` holds; the number of frames run, or -1 after `limit`.
int TickUntil(World& world, const std::function<bool()>& done, int limit = 6000) {
    // The condition is checked after each tick, so at least one frame runs and a condition that
    // already holds gives 1. Some callers count or sample inside `done`, relying on it being
    // called once per frame.
    for (int f = 1; f <= limit; ++f) {
        world.Tick(kFrame);
        if (done()) return f;
    }
    // Negative, so that callers can tell a timeout with a plain "greater than 0" check.
    return -1;
}

// A shell game built in code: cups along y = -1, three units apart, with box
// colliders over the cup body above the mouth (the cup's position).
struct Game {
    Game() {
        // The input system is shared by the whole process, so a finger left down by an earlier
        // test would leak into this one. The destructor clears it again for the next.
        InputSystem::instance().Reset();
        // A fixed seed makes the drawn pairs the same in each run, which the comparison with an
        // untouched baseline in ShellGameTaps depends on.
        Random::InitState(7);
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().setPosition({0, 0, -10});
        // Tap converts its points through Camera::main(), so the camera has to be there before the
        // first tap.
        cam->AddComponent<Camera>();
    }
    ~Game() { InputSystem::instance().Reset(); }

    // Makes the level and keeps its controller for the helpers below. Call it before the first
    // Tick, since the controller's Start runs in that tick and needs the cups, passes and label in
    // place.
    TossController& Build(int cups, std::vector<DataDifficulty> passes, int target = 1) {
        GameObject* root = world.CreateGameObject("Level");
        auto* c = root->AddComponent<TossController>();
        c->dataDifficulties = std::move(passes);
        c->targetIndex = target;
        for (int i = 0; i < cups; ++i) {
            GameObject* cup = world.CreateGameObject("Cup" + std::to_string(i + 1), &root->transform());
            // Three cups stand at x -3, 0 and 3, the spots the arc test expects them to return to.
            cup->transform().setPosition({-3.f + 3.f * float(i), kRestY, 0});
            // Above the ball's order of 3, so that a cup at rest covers the ball.
            cup->AddComponent<SpriteRenderer>()->sortingOrder = 5;
            auto* box = cup->AddComponent<BoxCollider2D>();
            // With the offset below, the box runs from 0.2 under the cup's position to 2.2 over
            // it, or y -1.2 to 1.2 for a cup at rest. A tap at the cup's position therefore hits,
            // and one at y 4 misses.
            box->setSize({2, 2.4f});
            box->setOffset({0, 1});
            auto* t = cup->AddComponent<Tossable>();
            // Must equal the cup's place in `objects`; the validator refuses a level where the two
            // differ.
            t->index = i;
            // 1.2 units at speed 6 make a rise of 0.2 s, the figure used in the timing below.
            t->distanceShowUp = 1.2f;
            t->speedShowUp = 6;
            c->objects.push_back(&cup->transform());
        }
        GameObject* ball = world.CreateGameObject("Ball", &root->transform());
        ball->AddComponent<SpriteRenderer>()->sortingOrder = 3;
        c->marker = &ball->transform();
        GameObject* label = world.CreateGameObject("Count", &root->transform());
        c->countWinTMP = label->AddComponent<TextLabel>();
        controller = c;
        return *c;
    }

    // Goes through the controller's list at the moment of the call, so callers get the cup's
    // present position and not one kept from before a swap.
    Transform& CupT(int i) const { return *controller->objects[std::size_t(i)]; }
    Tossable& Cup(int i) const { return *CupT(i).GetComponent<Tossable>(); }
    Tossable& Target() const { return Cup(controller->targetIndex); }
    std::string Label() const { return controller->countWinTMP->text(); }
    // The tests read isShowing as the sign that a tap was taken as a pick. It is not the same as
    // being raised: the taps test expects false here while the target is up during the opening
    // show.
    bool AnyShowing() const {
        for (std::size_t i = 0; i < controller->objects.size(); ++i)
            if (Cup(int(i)).isShowing) return true;
        return false;
    }
    // Where the cup that hides the ball is now (a tap there picks it).
    Vec3 TargetAt() const { return CupT(controller->targetIndex).position(); }
    // Cup 0, or cup 1 when the target is cup 0, so it differs from the target whichever that is.
    // Needs at least two cups.
    Vec3 OtherAt() const { return CupT(controller->targetIndex == 0 ? 1 : 0).position(); }
    // Frames run until a pick is allowed, or -1 if that does not come within the limit.
    int ToChooseTime() { return TickUntil(world, [&] { return controller->onChooseTime(); }); }

    World world;
    // Null until Build has run; the helpers above dereference it without a check.
    TossController* controller = nullptr;
};

// GoogleTest makes a new fixture object for each test, so each starts with its own world, cleared
// input and the seed set again.
class ShellGameTest : public ::testing::Test, protected Game {};

TEST_F(ShellGameTest, OnePassChooseTimeThenRightPickWinsOneSecondLater) {
    auto* gm = world.CreateGameObject("Managers")->AddComponent<GameManager>();
    // Sets the singleton just when it is still empty, whether or not adding the component has
    // already done so.
    if (!GameManager::Singleton) GameManager::Singleton = gm;
    Build(3, {{5, 0.4f}});
    world.Tick(kFrame);  // Start
    EXPECT_EQ(Label(), "0/1");

    // 1 s wait, the show (2 s), then five swaps of 24 frames plus the frame each ends in.
    const int frames = 1 + ToChooseTime();
    // The wait and show take 3 s, or 180 frames, and five swaps of 24 frames take 120: together
    // the 5 * 60. The extra 5 are the frames in which the swaps end.
    EXPECT_NEAR(frames, 5 * 60 + 5, 2);
    EXPECT_FALSE(controller->isSwapping());

    Tap(world, TargetAt());
    // Play stops as soon as the pick is made, but the label keeps its old count until the pick has
    // been judged.
    EXPECT_FALSE(controller->isPlaying());
    EXPECT_EQ(Label(), "0/1");
    // A second tap while the pick is judged is ignored.
    for (int f = 0; f < 28; ++f) world.Tick(kFrame);
    // The first tap took 2 frames and the loop 28, so this press comes about half a second into
    // the one-second judging.
    Tap(world, OtherAt());
    EXPECT_FALSE(Cup(controller->targetIndex == 0 ? 1 : 0).isShowing);
    // Adds up the frames since the first press: its own 2, the 28 waited, the 2 of the ignored tap
    // and the rest until the label changes. The sum staying near 60 shows that the second tap did
    // not restart the judging.
    const int judged = 2 + 28 + 2 + TickUntil(world, [&] { return Label() == "1/1"; });
    EXPECT_NEAR(judged, 60, 2);
    EXPECT_TRUE(controller->isCompleted);
    EXPECT_TRUE(gm->isCompleted);
    // The manager goes away with this test's world, so the singleton must not keep pointing at it
    // when the next test starts.
    if (GameManager::Singleton == gm) GameManager::Singleton = nullptr;
}

TEST_F(ShellGameTest, ALevelSkippedWhileThePickIsJudgedIsNotWonAgain) {
    auto* gm = world.CreateGameObject("Managers")->AddComponent<GameManager>();
    if (!GameManager::Singleton) GameManager::Singleton = gm;
    Build(3, {{1, 0.2f}});
    ASSERT_GT(ToChooseTime(), 0);
    Tap(world, TargetAt());
    gm->isCompleted = true;  // the skip has run its own win sequence
    // Waiting for the label shows that the judging has run to its end. Without that, the check
    // below would pass simply because it came too early.
    ASSERT_GT(TickUntil(world, [&] { return Label() == "1/1"; }), 0);
    EXPECT_FALSE(controller->isCompleted) << "the finish was refused: the level was already over";
    if (GameManager::Singleton == gm) GameManager::Singleton = nullptr;
}

TEST_F(ShellGameTest, WrongPickShowsTheTargetAgainThenReplaysThePass) {
    Build(3, {{2, 0.2f}, {1, 0.2f}});
    ASSERT_GT(ToChooseTime(), 0);
    Tap(world, OtherAt());
    EXPECT_FALSE(controller->isPlaying());

    // Judging (1 s), a new show: the target cup rises before any swap.
    float highest = -100;
    const int swapAt = TickUntil(world, [&] {
        highest = std::max(highest, TargetAt().y);
        return controller->isSwapping();
    });
    ASSERT_GT(swapAt, 0);
    // The full distanceShowUp of 1.2 above the row, so the cup rises all the way, to y 0.2, before
    // the swaps start.
    EXPECT_NEAR(highest, kRestY + 1.2f, 1e-4f);
    // 60 frames of judging, then the same 180 frames that pass before the first swap of a new
    // game.
    EXPECT_NEAR(swapAt, 60 + 180, 3);
    EXPECT_EQ(Label(), "0/2");
    // A wrong pick moves neither the label nor the pass index.
    EXPECT_EQ(controller->currentIndex(), 0);

    // The same pass again: two swaps, then choose time.
    int swaps = 0;
    // Starts true because the wait above ended on a frame in which the first swap was already
    // running. The loop therefore counts just the later starts, and the check adds the first one
    // back.
    bool was = true;
    ASSERT_GT(TickUntil(world, [&] {
        if (controller->isSwapping() && !was) ++swaps;
        was = controller->isSwapping();
        return controller->onChooseTime();
    }), 0);
    EXPECT_EQ(swaps + 1, 2);
}

TEST_F(ShellGameTest, RightPickPlaysTheNextPassWithoutAShowAfterTheCupLands) {
    Build(3, {{1, 0.3f}, {2, 0.3f}});
    ASSERT_GT(ToChooseTime(), 0);
    Tap(world, TargetAt());
    ASSERT_GT(TickUntil(world, [&] { return Label() == "1/2"; }), 0);
    EXPECT_TRUE(controller->isPlaying());
    // The picked cup is still coming down (rise 0.2 s, hold 0.8 s, return 0.2 s):
    // no swap starts until it has landed, so it never ends up off its row.
    ASSERT_TRUE(Cup(controller->targetIndex).isMoving());
    EXPECT_FALSE(controller->isSwapping());
    ASSERT_GT(TickUntil(world, [&] { return controller->isSwapping(); }), 0);
    ASSERT_GT(TickUntil(world, [&] { return controller->onChooseTime(); }), 0);
    // A swap begun while the picked cup was in the air would have carried its raised y along, and
    // it would show here.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(CupT(i).position().y, kRestY) << "cup " << i;
    // One pass of two is done, so the level must still be open.
    EXPECT_FALSE(controller->isCompleted);
}

// Calls the draw directly on a controller that is not ticked, so it needs no more than the list of
// cups and the target index.
TEST(ShellGamePairs, AlwaysTwoDifferentCupsWithTheTargetInMostSwaps) {
    struct Case { int cups, target; uint32_t seed; };
    for (const Case c : {Case{2, 0, 1}, Case{2, 1, 2}, Case{3, 1, 3}, Case{3, 0, 4}, Case{5, 4, 5}}) {
        World world;
        auto* tc = world.CreateGameObject("Level")->AddComponent<TossController>();
        tc->targetIndex = c.target;
        for (int i = 0; i < c.cups; ++i) tc->objects.push_back(&world.CreateGameObject("Cup")->transform());
        // Seeded per case, so the share measured below comes out the same in each run and the
        // tolerance cannot fail by chance.
        Random::InitState(c.seed);
        int withTarget = 0;
        constexpr int kDraws = 1000;
        for (int d = 0; d < kDraws; ++d) {
            const auto [a, b] = tc->GetTwoDifferentRandomNumbers();
            ASSERT_NE(a, b) << c.cups << " cups";
            ASSERT_TRUE(a >= 0 && a < c.cups && b >= 0 && b < c.cups);
            // Adds 1 when either half of the pair is the target; the order within the pair does
            // not matter.
            withTarget += (a == c.target || b == c.target);
        }
        // The target is forced first half the time, else drawn like any cup: 1/2 + 1/2 * 2/n.
        const double expected = 0.5 + 0.5 * 2.0 / c.cups;
        // Expected shares are 1 for two cups, where any pair holds the target, about 0.83 for
        // three and 0.7 for five. The tolerance allows 40 draws in 1000 either way.
        EXPECT_NEAR(double(withTarget) / kDraws, expected, 0.04) << c.cups << " cups, seed " << c.seed;
    }
}

TEST_F(ShellGameTest, SwapsArcByHeightAndEndExactlyOnTheOtherSpot) {
    // Half a second is 30 frames, an even number, so one frame falls exactly on the middle of a
    // swap.
    Build(3, {{50, 0.5f}});
    controller->height = 2;
    const std::set<float> spots{-3.f, 0.f, 3.f};
    int swaps = 0, midFrames = 0;
    // Holds the previous frame's state, so the end of a swap is seen as the first frame that is no
    // longer swapping.
    bool was = false;
    ASSERT_GT(TickUntil(world, [&] {
        if (controller->isSwapping()) {
            // Mid-swap (t = 0.5, frame 15 of 30): the pair meet at one x, one
            // dipped by height below the row, the other arched above it.
            std::vector<Vec3> off;
            // Collects the cups that are off the row. The cup that sits out a swap stays on it, so
            // a swap in progress gives at most two.
            for (int i = 0; i < 3; ++i)
                if (std::abs(CupT(i).position().y - kRestY) > 1e-6f) off.push_back(CupT(i).position());
            // Two cups off the row at the same x happens just at the crossing point, so this
            // branch is entered once per swap and midFrames must end equal to the number of swaps.
            if (off.size() == 2 && std::abs(off[0].x - off[1].x) < 1e-4f) {
                ++midFrames;
                // With height 2 and the row at y -1, the lower cup is at -3 and the upper one at
                // 1.
                EXPECT_NEAR(std::min(off[0].y, off[1].y), kRestY - 2, 1e-4f);
                EXPECT_NEAR(std::max(off[0].y, off[1].y), kRestY + 2, 1e-4f);
            }
        } else if (was) {
            ++swaps;
            std::set<float> xs;
            for (int i = 0; i < 3; ++i) {
                // Compared exactly, not nearly: a small error left by each landing would add up
                // over 50 swaps.
                EXPECT_EQ(CupT(i).position().y, kRestY);
                // lastPos has to follow the cup to its new spot, otherwise it would still name the
                // place the cup left.
                EXPECT_EQ(Cup(i).lastPos.x, CupT(i).position().x);
                xs.insert(CupT(i).position().x);
            }
            // A set drops duplicates, so two cups landing on one spot would leave fewer than three
            // values and fail as well.
            EXPECT_EQ(xs, spots) << "after swap " << swaps;
        }
        was = controller->isSwapping();
        return controller->onChooseTime();
    }, 20000), 0);
    EXPECT_EQ(swaps, 50);
    EXPECT_EQ(midFrames, 50);
    // The hidden ball followed the target cup the whole time.
    EXPECT_EQ(controller->marker->position(), TargetAt());
    EXPECT_FALSE(controller->marker->GetComponent<SpriteRenderer>()->enabled());
}

TEST(ShellGameTaps, TapsOutsideChooseTimeOrOffAFreeCupAreIgnored) {
    // Each tap lands where or when it must be ignored; choose time then comes on
    // the same frame as in an untouched run with the same seed, or the pick
    // state is unchanged.
    int baseline = 0;
    {
        // The block ends this game before the cases start; its destructor clears the shared input
        // system.
        Game g;
        g.Build(3, {{2, 0.4f}});
        baseline = g.ToChooseTime();
        ASSERT_GT(baseline, 0);
    }
    struct Case {
        const char* what;
        int atFrame;  // frames after the first one; -1: at choose time
        std::function<Vec3(Game&)> where;
    };
    // The times fit the schedule: frame 80 is 1.3 s in, within the show, and frame 195 lies in the
    // first swap, which starts after about 180 frames. The 0.5 added to a cup's position aims at
    // its body, well inside the box.
    const std::vector<Case> cases = {
        {"during the show, on the raised target", 80, [](Game& g) { return g.TargetAt() + Vec3{0, 0.5f, 0}; }},
        {"during the show, on another cup", 80, [](Game& g) { return g.OtherAt() + Vec3{0, 0.5f, 0}; }},
        {"during a swap, on the target", 195, [](Game& g) { return g.TargetAt() + Vec3{0, 0.5f, 0}; }},
        {"in choose time, on the felt", -1, [](Game&) { return Vec3{0, 4, 0}; }},
        {"in choose time, on a cup that is up", -1, [](Game& g) {
             // Raises the cup by calling it directly, without a pick, and waits until it is fully
             // up. The tap that follows then meets a raised cup while the controller is still in
             // choose time.
             g.Target().ShowTarget();
             TickUntil(g.world, [&] { return g.Target().isShowed; });
             return g.TargetAt() + Vec3{0, 0.5f, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game with the same seed as the baseline draws the same pairs, so any difference in
        // timing comes from the tap.
        Game g;
        g.Build(3, {{2, 0.4f}});
        if (c.atFrame >= 0) {
            for (int f = 0; f < c.atFrame; ++f) g.world.Tick(kFrame);
            Tap(g.world, c.where(g));
            EXPECT_FALSE(g.AnyShowing());
            // Frames before the tap, its own 2 and those after it must add up to the untouched run
            // exactly; no tolerance is given.
            EXPECT_EQ(c.atFrame + 2 + g.ToChooseTime(), baseline);
        } else {
            ASSERT_GT(g.ToChooseTime(), 0);
            Tap(g.world, c.where(g));
            EXPECT_TRUE(g.controller->isPlaying());
            EXPECT_TRUE(g.controller->onChooseTime());
            EXPECT_FALSE(g.AnyShowing());
            // 90 frames are 1.5 s, longer than the 1 s of judging, so a pick taken by mistake
            // would have been judged by the time the label is read.
            for (int f = 0; f < 90; ++f) g.world.Tick(kFrame);
            EXPECT_EQ(g.Label(), "0/1");
        }
    }
}

TEST(ShellGameData, BrokenDataIsLoggedAndTheLevelStaysStill) {
    // Sound forms of data that would loop for ever or read past the passes.
    struct Case {
        const char* what;
        int cups;
        std::vector<DataDifficulty> passes;
        int target;
        const char* error;  // nullptr: plays
        int swaps;          // swaps before choose time (when it plays)
    };
    // The first three rows must stop the level. The others play: a countSwap of 0 or -2 still
    // gives one swap, and a swapTime of 0 gives its four swaps without any travel. Target 3 is one
    // past the last of three cups.
    const std::vector<Case> cases = {
        {"one cup", 1, {{3, 0.2f}}, 0, "1 cup(s), a shell game needs at least 2", 0},
        {"no passes", 3, {}, 1, "no passes", 0},
        {"target out of range", 3, {{3, 0.2f}}, 3, "targetIndex 3 is not a cup index", 0},
        {"countSwap 0 still ends its pass", 3, {{0, 0.2f}}, 1, nullptr, 1},
        {"countSwap -2 still ends its pass", 3, {{-2, 0.2f}}, 1, nullptr, 1},
        {"swapTime 0 swaps at once", 3, {{4, 0.f}}, 1, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Created before the game, so it is already listening when Build and the first tick run.
        LogCapture log;
        Game g;
        g.Build(c.cups, c.passes, c.target);
        int swapFrames = 0;
        // The longest playing case needs about 193 frames, so reaching 600 without choose time
        // means the level is standing still.
        const int frames = TickUntil(g.world, [&] {
            swapFrames += g.controller->isSwapping();
            return g.controller->onChooseTime();
        }, 600);
        if (c.error) {
            EXPECT_TRUE(log.ContainsError(c.error));
            EXPECT_EQ(frames, -1);
            EXPECT_EQ(swapFrames, 0);
            EXPECT_FALSE(g.controller->isPlaying());
        } else {
            EXPECT_FALSE(log.ContainsError("TossController"));
            ASSERT_GT(frames, 0);
            if (g.controller->dataDifficulties[0].swapTime == 0) {
                // One frame per swap: the cups jump straight to their new spots.
                EXPECT_EQ(swapFrames, 0);
                // 180 frames of wait and show plus one per swap: about 184 for four swaps. No
                // swapping frame is seen, since a swap is over within the tick that starts it.
                EXPECT_NEAR(frames, 3 * 60 + c.swaps, 2);
            } else {
                // 0.2 s is 12 frames, and the frame a swap ends in makes 13, so one swap gives
                // about 193.
                EXPECT_NEAR(frames, 3 * 60 + 13 * c.swaps, 2);
            }
        }
    }
}

TEST(ShellGameData, ValidatorNamesEachBrokenRule) {
    // A small template; each case breaks one rule of the level data.
    const std::string base = R"({ "objects": [ { "name": "shell", "active": false,
      "components": [ { "type": "TossController", "fields": {
        "objects": [ {"ref": "c0", "component": "Transform"}, {"ref": "c1", "component": "Transform"}, CUP2 ],
        "dataDifficulties": PASSES, "targetIndex": TARGET,
        "marker": {"ref": "ball", "component": "Transform"}, "countWinTMP": {"ref": "label", "component": "TextLabel"} } } ],
      "children": [
        { "name": "C0", "id": "c0", "components": [ { "type": "BoxCollider2D" }, { "type": "Tossable", "fields": { "index": 0 } } ] },
        { "name": "C1", "id": "c1", "components": [ { "type": "BoxCollider2D" }, { "type": "Tossable", "fields": { "index": 1 } } ] },
        { "name": "C2", "id": "c2", "components": [ { "type": "BoxCollider2D" }, { "type": "Tossable", "fields": { "index": INDEX2, "speedShowUp": SPEED } } ] },
        { "name": "Ball", "id": "ball", "components": [ { "type": "SpriteRenderer" } ] },
        { "name": "Label", "id": "label", "components": [ { "type": "TextLabel" } ] } ] } ] })";
    // Fills the five placeholders of the base template, so that a case can spoil one value and
    // keep the rest valid.
    auto make = [&](std::string cup2, std::string passes, std::string target, std::string index2, std::string speed) {
        std::string t = base;
        // Replaces the first match of the key. A key missing from the template makes replace
        // throw, so a misspelt placeholder cannot go unnoticed.
        auto put = [&](const std::string& key, const std::string& v) { t.replace(t.find(key), key.size(), v); };
        put("CUP2", cup2);
        put("PASSES", passes);
        put("TARGET", target);
        put("INDEX2", index2);
        put("SPEED", speed);
        return t;
    };
    // The valid values for the third cup and the passes, used by the cases that break something
    // else.
    const std::string cup2 = R"({"ref": "c2", "component": "Transform"})", passes = R"([{"countSwap": 3, "swapTime": 0.7}])";
    struct Case {
        const char* what;
        std::string json;
        std::string field, message;  // empty: valid
    };
    // The one-cup case brings its own JSON because the base template has the first two cups
    // written in. The others change one argument of make and name the field the report must carry,
    // down to the list entry, as in dataDifficulties[1].countSwap.
    const std::vector<Case> cases = {
        {"valid", make(cup2, passes, "1", "2", "5"), "", ""},
        {"one cup", R"({ "objects": [ { "name": "shell", "components": [ { "type": "TossController", "fields": {
            "objects": [ {"ref": "c0", "component": "Transform"} ], "dataDifficulties": [{"countSwap": 1}], "targetIndex": 0,
            "marker": {"ref": "c0", "component": "Transform"}, "countWinTMP": {"ref": "label", "component": "TextLabel"} } } ],
            "children": [ { "name": "C0", "id": "c0", "components": [ { "type": "Tossable" } ] },
                          { "name": "Label", "id": "label", "components": [ { "type": "TextLabel" } ] } ] } ] })",
         "objects", "needs at least 2 cups, found 1"},
        {"countSwap 0", make(cup2, R"([{"countSwap": 3}, {"countSwap": 0}])", "1", "2", "5"),
         "dataDifficulties[1].countSwap", "must be at least 1 (is 0)"},
        {"no passes", make(cup2, "[]", "1", "2", "5"), "dataDifficulties", "is required: empty"},
        {"negative swap time", make(cup2, R"([{"countSwap": 2, "swapTime": -1}])", "1", "2", "5"),
         "dataDifficulties[0].swapTime", "must be at least 0 (is -1)"},
        {"index out of order", make(cup2, passes, "1", "0", "5"), "objects", "objects[2] has Tossable.index 0, expected 2"},
        {"cup without Tossable", make(R"({"ref": "ball", "component": "Transform"})", passes, "1", "2", "5"), "objects",
         "objects[2] has no Tossable"},
        {"target out of range", make(cup2, passes, "3", "2", "5"), "targetIndex", "3 is not a cup index (0..2)"},
        {"cup that cannot move", make(cup2, passes, "1", "2", "0"), "speedShowUp", "must be greater than 0"},
    };
    const testkit::TempDir tmp("pp-shell");
    const std::filesystem::path& dir = tmp.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = dir / "shell.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the validator opens it. The cases reuse one file, each overwriting the last.
        std::ofstream(file) << c.json;
        const std::vector<SceneError> errors = Validator::ValidateFile(file.string(), true);
        // The valid case reports any error it gets by name, then skips the checks meant for broken
        // data.
        if (c.field.empty()) {
            for (const SceneError& e : errors) ADD_FAILURE() << e.what();
            continue;
        }
        // Exactly one error: a broken value must not set off other rules. It is asserted because
        // errors[0] is read below.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors[0].what());
        EXPECT_EQ(errors[0].field, c.field);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].what();
    }
}

}  // namespace

namespace {

// The real level: the template copied under a PlayArea as the level menu does,
// drawn through the render system for the checks on what the player sees.
class ShellLevelTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before `render` and `world` are used.
        if (HasFatalFailure()) return;
        InputSystem::instance().Reset();
        Random::InitState(11);
        // Frames are drawn on request, through Shot, instead of on each of the many ticks.
        render->SetDrawEveryFrame(false);
        std::string error;
        const GameObject* tpl = TemplateCache::Get(world, "levels/shell_game/template.json", error);
        ASSERT_NE(tpl, nullptr) << error;
        EXPECT_EQ(tpl->name, "shell_game");
        // The template's root is stored inactive, so the copy made from it must be switched on
        // below before the game can run.
        EXPECT_FALSE(tpl->activeSelf());
        GameObject* area = world.CreateGameObject("PlayArea");
        level = Instantiate(*tpl, std::nullopt, std::nullopt, &area->transform());
        ASSERT_NE(level, nullptr);
        // Done after the copy has its parent, so the level comes to life already in place under
        // the PlayArea.
        level->SetActive(true);
        controller = level->GetComponent<TossController>();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        InputSystem::instance().Reset();
        // The cached template was loaded with this test's world, so the cache is emptied before
        // the base fixture is torn down.
        TemplateCache::Clear();
        RenderFixture::TearDown();
    }
    // Draws the frame; with PP_SHOT_DIR set, also keeps it as <dir>/shell_<name>.png.
    void Shot(const std::string& name) {
        Draw();
        if (const char* dir = std::getenv("PP_SHOT_DIR")) {
            std::string error;
            EXPECT_TRUE(render->SaveScreenshot(std::string(dir) + "/shell_" + name + ".png", error)) << error;
        }
    }
    bool Yellow(Vec3 at) const {
        // Looks at the last frame drawn, so call Shot first: ticking alone does not refresh the
        // picture.
        const Color32 c = ProbeWorld({at.x, at.y});
        // Strong red and green with little blue. The limits leave room for shading on the ball.
        return c.r > 200 && c.g > 150 && c.b < 120;
    }
    // A point of the ball left of the star on it.
    Vec3 BallCentre() const { return controller->marker->position() + Vec3{-0.26f, 0.44f, 0}; }

    GameObject* level = nullptr;
    TossController* controller = nullptr;
};

TEST_F(ShellLevelTest, ShowsTheBallHidesItWhileSwappingAndWinsWhenFollowed) {
    world.Tick(kFrame);
    EXPECT_EQ(controller->countWinTMP->text(), "0/2");
    Shot("start");
    EXPECT_FALSE(Yellow(BallCentre())) << "the ball starts under its cup";

    // The show: the middle cup is up, the ball in plain sight.
    ASSERT_GT(TickUntil(world, [&] { return controller->objects[1]->GetComponent<Tossable>()->isShowed; }), 0);
    Shot("show");
    EXPECT_TRUE(Yellow(BallCentre()));

    ASSERT_GT(TickUntil(world, [&] { return controller->isSwapping(); }), 0);
    // Goes 20 frames into the swap, so the cups are pictured on the move and not at its first
    // step.
    for (int f = 0; f < 20; ++f) world.Tick(kFrame);
    Shot("swap");
    EXPECT_FALSE(Yellow(BallCentre())) << "the ball is hidden while the cups swap";

    // Two passes: follow objects[targetIndex] and tap it when the cups stop.
    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_GT(TickUntil(world, [&] { return controller->onChooseTime(); }), 0) << "pass " << pass;
        // The position is read at the moment of the tap, since the swaps have moved the target
        // since the last pass.
        Tap(world, controller->objects[std::size_t(controller->targetIndex)]->position());
        // currentIndex moves on when a right pick has been judged, so it equals the number of
        // passes won and reaches 2 after the last.
        ASSERT_GT(TickUntil(world, [&] { return controller->currentIndex() == pass; }), 0);
        EXPECT_EQ(controller->countWinTMP->text(), std::to_string(pass) + "/2");
    }
    EXPECT_TRUE(controller->isCompleted);
    Shot("win");
}

TEST_F(ShellLevelTest, TheSolutionFileWins) {
    auto* gm = world.CreateGameObject("Managers")->AddComponent<GameManager>();
    if (!GameManager::Singleton) GameManager::Singleton = gm;
    std::string error;
    auto script = TouchScript::Load(PP_SOURCE_ASSETS_DIR "/levels/shell_game/solution.json", error);
    ASSERT_TRUE(script) << error;
    // The cap of 60 * 40 frames is 40 s of play, so a script that does not finish fails the check
    // below instead of hanging the run.
    for (int f = 0; f < 60 * 40 && !script->finished(); ++f) {
        // The script puts in its touches before the tick, so the game sees them in the same frame.
        script->Update(world, kFrame);
        world.Tick(kFrame);
    }
    ASSERT_TRUE(script->finished());
    EXPECT_EQ(script->error(), "");
    // The script may end with its last tap, which still has 1 s of judging ahead; 120 frames give
    // it 2 s.
    EXPECT_GT(TickUntil(world, [&] { return controller->isCompleted; }, 120), 0);
    // The win has to reach the manager too, not just the level's controller.
    EXPECT_TRUE(gm->isCompleted);
    if (GameManager::Singleton == gm) GameManager::Singleton = nullptr;
}

}  // namespace
