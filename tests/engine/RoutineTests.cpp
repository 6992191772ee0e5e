// Routines: when each kind of wait resumes, nesting, stopping, and how the
// owner's lifetime and activation end them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace {

// The expected frame numbers below rest on this step of 1/60 s: a wait of 0.1 s, for example,
// lasts six frames.
constexpr double kFrame = testkit::kFrameSeconds;

// Counts destroyed routine frames: a local of this type dies with its frame.
struct FrameSentinel {
    // Not owned. The counter must outlive the routine's frame, because the destructor writes
    // through this pointer.
    int* destroyed;
    ~FrameSentinel() { ++*destroyed; }
};

// Global so that free routines and lambdas can write to it without being handed a log. SetUp
// clears it between tests; a test that loops over cases clears it itself.
std::vector<std::string> g_log;

// Entries read "name@frame", such as "after@1", so one comparison checks both the order and the
// frame of each step.
void Mark(const std::string& what) { g_log.push_back(what + "@" + std::to_string(Time::frameCount())); }

class RoutineHost : public MonoBehaviour {
    ENG_CLASS(RoutineHost, MonoBehaviour)
public:
    Coroutine self;  // set by tests that need the routine to know its own handle
    std::function<void()> onUpdate;  // run once, in the next Update

    void Update() override {
        // The slot is emptied before the call, so the function runs once and may itself set a new
        // one for the next Update.
        if (auto fn = std::exchange(onUpdate, nullptr)) fn();
    }

    // Marks `name` once a frame, for ever.
    Routine Tick(std::string name, int* destroyed = nullptr) {
        FrameSentinel s{destroyed ? destroyed : &unused_};
        // There is no way out of this loop: the routine ends only when its frame is destroyed,
        // which makes it the probe for stopping, deactivation and teardown.
        for (;;) {
            Mark(name);
            co_await NextFrame{};
        }
    }

private:
    // Takes the sentinel's count when the caller of Tick passes no counter, so the destructor has
    // a valid address to write to.
    int unused_ = 0;
};

// `resumedAt` is left alone until the wait is over, so a caller that sets it to -1 can tell "still
// waiting" from any frame number.
template <class W>
Routine WaitOnce(W wait, int* resumedAt) {
    co_await std::move(wait);
    *resumedAt = Time::frameCount();
}

// With `frames` at 0 the loop does not suspend at all, and the body runs to its end inside whoever
// awaited it.
Routine Inner(std::string name, int frames, int* destroyed) {
    FrameSentinel s{destroyed};
    Mark(name + ".begin");
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    Mark(name + ".end");
}

// Passes its own counter on to Inner, so destroying the pair in mid-wait adds 2. Inner's frame
// goes as soon as the co_await on it is done, before Outer's.
Routine Outer(int innerFrames, int* destroyed) {
    FrameSentinel s{destroyed};
    Mark("outer.begin");
    co_await Inner("inner", innerFrames, destroyed);
    Mark("outer.after");
    co_await NextFrame{};
    Mark("outer.end");
}

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    RoutineHost* AddHost(const std::string& name = "Host", Transform* parent = nullptr) {
        return world.CreateGameObject(name, parent)->AddComponent<RoutineHost>();
    }
    void Frames(int n) {
        testkit::StepFrames(world, n);
    }
    int destroyed = 0;  // frames destroyed; outlives the world, which destroys what is left
    World world;
};

}  // namespace

ENG_REFLECT(RoutineHost) {}

TEST_F(RoutineTest, StartingRunsTheBodyUpToItsFirstWait) {
    RoutineHost* host = AddHost();
    auto body = []() -> Routine {
        Mark("before");
        co_await NextFrame{};
        Mark("after");
    };
    Coroutine c = host->StartCoroutine(body());
    EXPECT_TRUE(c);
    EXPECT_EQ(g_log, (std::vector<std::string>{"before@0"}));
    EXPECT_TRUE(world.routines().IsRunning(c));

    // The first frame resumes the body and finishes it; the second shows that a finished routine
    // is not resumed again.
    Frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"before@0", "after@1"}));
    EXPECT_FALSE(world.routines().IsRunning(c));
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, RoutineWithoutWaitsFinishesInsideStart) {
    RoutineHost* host = AddHost();
    auto body = []() -> Routine {
        Mark("all");
        co_return;
    };
    Coroutine c = host->StartCoroutine(body());
    // The handle is non-empty although the routine is already over: it tells that the start
    // succeeded, not that something is still running.
    EXPECT_TRUE(c);
    EXPECT_FALSE(world.routines().IsRunning(c));
    EXPECT_EQ(g_log, (std::vector<std::string>{"all@0"}));
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

// Every routine starts after frame 1 (time 1/60), as if started in that frame's
// Update, and the frame in which it resumes is recorded (-1: not within 40 frames).
TEST_F(RoutineTest, EachWaitResumesInTheExpectedFrame) {
    struct Case {
        const char* name;
        // A factory rather than a Routine, so the body is created inside the case's own world and
        // gets the address to report to.
        std::function<Routine(int*)> make;
        float timeScale;
        int expectedFrame;
    };
    auto frameAtLeast = [](int f) { return [f] { return Time::frameCount() >= f; }; };
    // Counting from frame 1, 0.1 s is six frames, which gives 7. At half speed a frame adds 1/120
    // s of game time, so 0.05 s takes six frames too. At scale 0 even a game wait of 0 s does not
    // end, while frame, condition and real-time waits go on as usual. A missing predicate counts
    // as already true.
    const Case cases[] = {
        {"next frame", [](int* r) { return WaitOnce(NextFrame{}, r); }, 1, 2},
        {"next frame at scale 0", [](int* r) { return WaitOnce(NextFrame{}, r); }, 0, 2},
        {"0.1 game s", [](int* r) { return WaitOnce(WaitForSeconds{0.1f}, r); }, 1, 7},
        {"0.05 game s at half speed", [](int* r) { return WaitOnce(WaitForSeconds{0.05f}, r); }, 0.5f, 7},
        {"0 game s", [](int* r) { return WaitOnce(WaitForSeconds{0}, r); }, 1, 2},
        {"negative game s", [](int* r) { return WaitOnce(WaitForSeconds{-3}, r); }, 1, 2},
        {"0.1 game s at scale 0", [](int* r) { return WaitOnce(WaitForSeconds{0.1f}, r); }, 0, -1},
        {"0 game s at scale 0", [](int* r) { return WaitOnce(WaitForSeconds{0}, r); }, 0, -1},
        {"0.1 real s", [](int* r) { return WaitOnce(WaitForSecondsRealtime{0.1f}, r); }, 1, 7},
        {"0.1 real s at scale 0", [](int* r) { return WaitOnce(WaitForSecondsRealtime{0.1f}, r); }, 0, 7},
        {"until true", [](int* r) { return WaitOnce(WaitUntil{[] { return true; }}, r); }, 1, 2},
        {"until frame 4", [&](int* r) { return WaitOnce(WaitUntil{frameAtLeast(4)}, r); }, 1, 4},
        {"until without predicate", [](int* r) { return WaitOnce(WaitUntil{}, r); }, 1, 2},
        {"while false", [](int* r) { return WaitOnce(WaitWhile{[] { return false; }}, r); }, 1, 2},
        {"while before frame 5",
         [](int* r) { return WaitOnce(WaitWhile{[] { return Time::frameCount() < 5; }}, r); }, 1, 5},
        {"until at scale 0", [&](int* r) { return WaitOnce(WaitUntil{frameAtLeast(3)}, r); }, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case starts again at frame 0 and keeps one case's time scale out
        // of the next.
        World w;
        auto* host = w.CreateGameObject("Host")->AddComponent<RoutineHost>();
        w.clock().timeScale = c.timeScale;
        w.Tick(kFrame);
        int resumedAt = -1;
        host->StartCoroutine(c.make(&resumedAt));
        EXPECT_EQ(resumedAt, -1) << "resumed inside Start";
        // Stops at the first resumption; the limit of 40 is what ends the cases that are expected
        // to stay at -1.
        for (int i = 0; i < 40 && resumedAt < 0; ++i) w.Tick(kFrame);
        EXPECT_EQ(resumedAt, c.expectedFrame);
    }
}

// Started in Update, a frame or condition wait is not over in the routine
// pass of that same frame.
TEST_F(RoutineTest, WaitsStartedInUpdateEndInALaterFrame) {
    RoutineHost* host = AddHost();
    int frame = -1, until = -1, seconds = -1;
    host->onUpdate = [&] {
        host->StartCoroutine(WaitOnce(NextFrame{}, &frame));
        host->StartCoroutine(WaitOnce(WaitUntil{[] { return true; }}, &until));
        // Unlike the "0 game s" case in the table above, which starts after frame 1 is complete,
        // this one starts before that frame's routine pass and can end in it.
        host->StartCoroutine(WaitOnce(WaitForSeconds{0}, &seconds));
    };
    Frames(3);  // Start in frame 1, the first Update in frame 1
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(until, 2);
    EXPECT_EQ(seconds, 1);  // game time has reached the deadline already
}

// Each wait is measured from the moment it begins, also when it begins
// inside the routine pass; a frame wait begun in a pass never ends in it.
TEST_F(RoutineTest, ChainedWaitsCountFromWhereEachBegins) {
    RoutineHost* host = AddHost();
    auto body = []() -> Routine {
        co_await NextFrame{};
        Mark("frame");
        co_await NextFrame{};
        Mark("frame");
        co_await WaitForSeconds{0.05f};  // from 2/60 s to 5/60 s
        Mark("seconds");
        co_await WaitUntil{[] { return true; }};  // not tested in the frame it began
        Mark("until");
        // Begun in frame 6 and one frame long, so it is due in frame 7.
        co_await WaitForSecondsRealtime{1.0f / 60.0f};
        Mark("realtime");
    };
    host->StartCoroutine(body());
    Frames(10);
    EXPECT_EQ(g_log, (std::vector<std::string>{"frame@1", "frame@2", "seconds@5", "until@6", "realtime@7"}));
}

TEST_F(RoutineTest, GameWaitsFreezeAtScaleZeroAndContinueAfter) {
    RoutineHost* host = AddHost();
    int game = -1, real = -1;
    host->StartCoroutine(WaitOnce(WaitForSeconds{0.1f}, &game));
    host->StartCoroutine(WaitOnce(WaitForSecondsRealtime{0.1f}, &real));
    Frames(3);  // game time 0.05
    Time::setTimeScale(0);
    Frames(30);
    EXPECT_EQ(game, -1);
    EXPECT_EQ(real, 6);
    Time::setTimeScale(1);
    Frames(3);
    // 3 frames before the stop, 30 frozen and 3 after make 36; the frozen ones count as frames but
    // add no game time.
    EXPECT_EQ(game, 36);  // three more frames of game time
}

TEST_F(RoutineTest, NestedRoutineRunsAtOnceAndOuterResumesInThePassItEnds) {
    RoutineHost* host = AddHost();
    host->StartCoroutine(Outer(2, &destroyed));
    EXPECT_EQ(g_log, (std::vector<std::string>{"outer.begin@0", "inner.begin@0"}));
    Frames(3);
    // Inner waits two frames and ends in frame 2, where Outer goes on within the same pass.
    // Outer's own NextFrame begins there, so it is over in frame 3.
    EXPECT_EQ(g_log, (std::vector<std::string>{"outer.begin@0", "inner.begin@0", "inner.end@2", "outer.after@2",
                                               "outer.end@3"}));
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutineWithoutWaitsLetsTheOuterGoOnAtOnce) {
    RoutineHost* host = AddHost();
    host->StartCoroutine(Outer(0, &destroyed));
    EXPECT_EQ(g_log, (std::vector<std::string>{"outer.begin@0", "inner.begin@0", "inner.end@0", "outer.after@0"}));
    // Only Inner's frame is gone so far; Outer is suspended in its last wait.
    EXPECT_EQ(destroyed, 1);
    Frames(1);
    EXPECT_EQ(g_log.back(), "outer.end@1");
    EXPECT_EQ(destroyed, 2);
}

TEST_F(RoutineTest, StoppingAnOuterRoutineDestroysTheNestedOne) {
    RoutineHost* host = AddHost();
    Coroutine c = host->StartCoroutine(Outer(5, &destroyed));
    Frames(1);
    host->StopCoroutine(c);
    // Both frames are destroyed inside the StopCoroutine call, without waiting for another tick.
    EXPECT_EQ(destroyed, 2);
    // Left running, Inner would have ended in frame 5, so six more frames are enough to expose a
    // routine that survived.
    Frames(6);
    EXPECT_EQ(g_log, (std::vector<std::string>{"outer.begin@0", "inner.begin@0"}));
}

TEST_F(RoutineTest, StopOneByHandleOrAllOfAnOwner) {
    RoutineHost* host = AddHost();
    RoutineHost* other = AddHost("Other");
    Coroutine a = host->StartCoroutine(host->Tick("a", &destroyed));
    Coroutine b = host->StartCoroutine(host->Tick("b", &destroyed));
    Coroutine c = other->StartCoroutine(other->Tick("c", &destroyed));
    Frames(1);
    host->StopCoroutine(a);
    EXPECT_FALSE(world.routines().IsRunning(a));
    EXPECT_TRUE(world.routines().IsRunning(b));
    // Stopping by handle leaves "b" alone although it has the same owner.
    EXPECT_EQ(destroyed, 1);
    g_log.clear();
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b@2", "c@2"}));

    host->StopAllCoroutines();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(world.routines().IsRunning(c));
    g_log.clear();
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c@3"}));
    host->StopCoroutine(a);  // stopping again, or an empty handle, does nothing
    host->StopCoroutine(Coroutine{});
    EXPECT_EQ(world.routines().liveCount(), 1u);
}

// A routine that stops itself runs on to its next wait and is destroyed there.
TEST_F(RoutineTest, StopSelfFromInside) {
    struct Case {
        const char* name;
        bool all;          // StopAllCoroutines instead of StopCoroutine(self)
        bool inFirstRun;   // during StartCoroutine instead of in the routine pass
    };
    // "Handle, first run" is no case here: `self` is assigned after StartCoroutine returns, so
    // during the first run the body has no handle to itself.
    const Case cases[] = {{"handle, pass", false, false}, {"all, pass", true, false}, {"all, first run", true, true}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        g_log.clear();
        World w;
        auto* host = w.CreateGameObject("Host")->AddComponent<RoutineHost>();
        int destroyed = 0;
        // What the body needs comes in as parameters, which are copied into the routine's frame.
        // Captures would stay in the lambda object, which a suspended routine does not keep alive.
        auto body = [](RoutineHost* h, Case c, int* destroyed) -> Routine {
            FrameSentinel s{destroyed};
            if (!c.inFirstRun) co_await NextFrame{};
            if (c.all) h->StopAllCoroutines();
            else h->StopCoroutine(h->self);
            Mark("after stop");
            co_await NextFrame{};
            Mark("never");
        };
        host->self = host->StartCoroutine(body(host, tc, &destroyed));
        for (int i = 0; i < 3; ++i) w.Tick(kFrame);
        EXPECT_EQ(g_log, (std::vector<std::string>{tc.inFirstRun ? "after stop@0" : "after stop@1"}));
        EXPECT_EQ(destroyed, 1);
        EXPECT_FALSE(w.routines().IsRunning(host->self));
        EXPECT_EQ(w.routines().liveCount(), 0u);
    }
}

TEST_F(RoutineTest, RoutinesRunInStartOrderAndStoppedOnesSkipTheirTurn) {
    RoutineHost* host = AddHost();
    Coroutine later;
    auto first = [](RoutineHost* h, Coroutine* victim) -> Routine {
        co_await NextFrame{};
        Mark("first");
        h->StopCoroutine(*victim);
    };
    // `later` is still empty at this point. Passing its address works because the body first reads
    // it in frame 1, after the next line has filled it in.
    host->StartCoroutine(first(host, &later));
    later = host->StartCoroutine(host->Tick("later"));
    Frames(2);
    // "first" was started earlier, so in frame 1 it has its turn first and stops the other before
    // that one is resumed: there is no "later@1".
    EXPECT_EQ(g_log, (std::vector<std::string>{"later@0", "first@1"}));
}

// A routine started from another one runs at once but is not resumed again
// in the pass it was started in, even when its wait is already over.
TEST_F(RoutineTest, RoutineStartedDuringThePassWaitsForTheNextOne) {
    RoutineHost* host = AddHost();
    auto child = []() -> Routine {
        Mark("child.begin");
        // A wait of 0 s is due at once, so nothing but the rule about the current pass holds the
        // child back until frame 2.
        co_await WaitForSeconds{0};
        Mark("child.end");
    };
    auto parent = [](RoutineHost* h, decltype(child) make) -> Routine {
        co_await NextFrame{};
        h->StartCoroutine(make());
        Mark("parent");
    };
    host->StartCoroutine(parent(host, child));
    Frames(2);
    // "child.begin" comes before "parent" because StartCoroutine runs the child up to its wait
    // before returning to the parent.
    EXPECT_EQ(g_log, (std::vector<std::string>{"child.begin@1", "parent@1", "child.end@2"}));
}

TEST_F(RoutineTest, DeactivatingAnAncestorEndsRoutinesDisablingTheComponentDoesNot) {
    GameObject* parent = world.CreateGameObject("Parent");
    RoutineHost* host = AddHost("Child", &parent->transform());
    host->StartCoroutine(host->Tick("t", &destroyed));

    host->setEnabled(false);
    Frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"t@0", "t@1", "t@2"}));

    parent->SetActive(false);
    // The frame is destroyed within SetActive, though it was an ancestor and not the owner's own
    // object that was switched off.
    EXPECT_EQ(destroyed, 1);
    parent->SetActive(true);
    host->setEnabled(true);
    Frames(2);
    // Still the three entries from before: activating the parent again does not bring the routine
    // back.
    EXPECT_EQ(g_log.size(), 3u);
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, RoutineMayDeactivateOrDestroyItsOwnObject) {
    RoutineHost* deactivates = AddHost("Deactivates");
    RoutineHost* destroys = AddHost("Destroys");
    auto deactivate = [](RoutineHost* h, int* destroyed) -> Routine {
        FrameSentinel s{destroyed};
        co_await NextFrame{};
        // Ends the routine that is running at this moment, so the body goes on as far as its next
        // co_await, and "deactivated" is still marked.
        h->gameObject().SetActive(false);
        Mark("deactivated");
        co_await NextFrame{};
        Mark("never");
    };
    auto destroy = [](RoutineHost* h, int* destroyed) -> Routine {
        FrameSentinel s{destroyed};
        for (;;) {
            co_await NextFrame{};
            Mark("destroying");
            // The object lives on until later in the frame, so the loop gets back to its wait.
            // Without the destruction it would mark "destroying" again in frame 2.
            World::current().Destroy(&h->gameObject());
        }
    };
    deactivates->StartCoroutine(deactivate(deactivates, &destroyed));
    destroys->StartCoroutine(destroy(destroys, &destroyed));
    Frames(1);
    EXPECT_EQ(destroyed, 2);  // both ended within the frame
    Frames(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"deactivated@1", "destroying@1"}));
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutines) {
    RoutineHost* host = AddHost();
    RoutineHost* other = AddHost("Other");
    host->StartCoroutine(host->Tick("host", &destroyed));
    other->StartCoroutine(other->Tick("other", &destroyed));
    world.Destroy(host);  // the component only; its object stays
    Frames(1);            // routines still run in the frame of the request
    EXPECT_EQ(destroyed, 1);
    g_log.clear();
    Frames(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"other@2"}));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectFails) {
    GameObject* parent = world.CreateGameObject("Parent");
    RoutineHost* host = AddHost("Sleeper", &parent->transform());
    parent->SetActive(false);
    LogCapture log;
    // Calling Tick creates the routine without running any of it; the body begins when it is
    // started. A refused start therefore leaves the log empty.
    Coroutine c = host->StartCoroutine(host->Tick("t", &destroyed));
    EXPECT_FALSE(c);
    EXPECT_TRUE(log.ContainsError("Coroutine couldn't be started because the game object 'Sleeper' is inactive!"));
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

// The component that starts a routine owns it, whoever's member the body is.
TEST_F(RoutineTest, StarterOwnsARoutineWhoseBodyBelongsToAnother) {
    RoutineHost* a = AddHost("A");
    RoutineHost* b = AddHost("B");
    // `a` owns the routine while the body uses `b` as its `this`. So `b` has to stay alive, but
    // its being inactive or stopping its own routines changes nothing.
    a->StartCoroutine(b->Tick("b-body", &destroyed));
    b->gameObject().SetActive(false);
    b->StopAllCoroutines();
    Frames(1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b-body@0", "b-body@1"}));
    a->gameObject().SetActive(false);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsTheRoutineIncludingItsOuterOne) {
    RoutineHost* host = AddHost();
    auto thrower = [](int* destroyed, bool atOnce) -> Routine {
        FrameSentinel s{destroyed};
        if (!atOnce) co_await NextFrame{};
        throw std::runtime_error("gears jammed");
    };
    // `inner` is a parameter held in this routine's frame and does not begin until it is awaited,
    // so even the throw "at once" happens inside the outer routine.
    auto outer = [](int* destroyed, Routine inner) -> Routine {
        FrameSentinel s{destroyed};
        co_await std::move(inner);
        Mark("never");
    };
    LogCapture log;
    // The throw happens during StartCoroutine itself, yet it ends up in the log and does not reach
    // this caller.
    host->StartCoroutine(outer(&destroyed, thrower(&destroyed, true)));
    EXPECT_TRUE(log.ContainsError("gears jammed"));
    EXPECT_EQ(destroyed, 2);
    log.Clear();
    host->StartCoroutine(outer(&destroyed, thrower(&destroyed, false)));
    Frames(1);
    EXPECT_TRUE(log.ContainsError("gears jammed"));
    // Two more frames on top of the first two: thrower and outer go together, also when the throw
    // comes in a later pass.
    EXPECT_EQ(destroyed, 4);

    auto badCondition = [](int* destroyed) -> Routine {
        FrameSentinel s{destroyed};
        // The return type has to be written out: a lambda that only throws would be deduced to
        // return void, which is no condition. The exception comes from testing the wait, not from
        // the body.
        co_await WaitUntil{[]() -> bool { throw std::runtime_error("sensor broken"); }};
        Mark("never");
    };
    log.Clear();
    host->StartCoroutine(badCondition(&destroyed));
    Frames(2);
    EXPECT_TRUE(log.ContainsError("sensor broken"));
    EXPECT_EQ(destroyed, 5);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(RoutineTest, WaitConditionMayStopItsOwnRoutine) {
    RoutineHost* host = AddHost();
    int checks = 0;
    auto body = [](RoutineHost* h, int* checks, int* destroyed) -> Routine {
        FrameSentinel s{destroyed};
        co_await WaitUntil{[h, checks] {
            ++*checks;
            // The condition stops the routine and then reports true. The stop wins: the body is
            // not resumed, and the condition is not tested a second time.
            h->StopAllCoroutines();
            return true;
        }};
        Mark("never");
    };
    host->StartCoroutine(body(host, &checks, &destroyed));
    Frames(3);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(RoutineTest, WorldTeardownAndSchedulerDestructorDestroyEveryFrame) {
    {
        World w;
        auto* host = w.CreateGameObject("Host")->AddComponent<RoutineHost>();
        host->StartCoroutine(Outer(100, &destroyed));
        host->StartCoroutine(host->Tick("t", &destroyed));
        w.Tick(kFrame);
    }
    // Outer, the Inner it is waiting for, and Tick: three suspended frames, destroyed together
    // with the world at the end of the block.
    EXPECT_EQ(destroyed, 3);

    RoutineHost* host = AddHost();
    // Stands apart from the world's own scheduler, so ticking the world would not resume these
    // routines; ResumeDue has to be called by hand.
    auto scheduler = std::make_unique<RoutineScheduler>();
    scheduler->Start(*host, Outer(100, &destroyed));
    scheduler->Start(*host, host->Tick("t", &destroyed));
    Clock clock;
    // Both routines began their frame waits at frame 0, so a clock at frame 1 makes them due.
    clock.frameCount = 1;
    scheduler->ResumeDue(clock);
    // Two are live although three frames exist: a nested routine counts as part of the one that
    // awaits it. Both have gone back to waiting after the pass.
    EXPECT_EQ(scheduler->liveCount(), 2u);
    scheduler.reset();
    // Three from the world above and three from this scheduler, whose owner is still alive when
    // the scheduler goes.
    EXPECT_EQ(destroyed, 6);
}
