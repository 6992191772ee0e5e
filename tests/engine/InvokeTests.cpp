// Delayed calls by method name: when they fire, in which order, and what
// cancels them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace {

// Probes append "<label>.<method>@<frame>" to one shared list, and each test schedules calls,
// ticks a world by fixed frames and compares the whole list. A call is due at the game time of
// scheduling plus its delay and fires in a later pass of World::Tick once that time is reached.
// With 1/60 s frames the expected frame numbers follow from simple sums. ENG_REFLECT supplies the
// method names that Invoke looks up, so a new probe method must be added there before a test can
// schedule it.
constexpr double kFrame = testkit::kFrameSeconds;

// Shared by all probes so that the order between objects shows. SetUp empties it before each test.
std::vector<std::string> g_calls;

class InvokeProbe : public MonoBehaviour {
    ENG_CLASS(InvokeProbe, MonoBehaviour)
public:
    std::string label = "p";
    // Makes each Update add one more Ping entry while earlier ones are still pending.
    bool invokeEveryUpdate = false;
    // Must be set before CancelOther fires, which uses it without a null check.
    InvokeProbe* cancelTarget = nullptr;

    void Update() override {
        if (invokeEveryUpdate) Invoke("Ping", 0.05f);
    }
    void Ping() { g_calls.push_back(label + ".Ping@" + std::to_string(Time::frameCount())); }
    void Pong() { g_calls.push_back(label + ".Pong@" + std::to_string(Time::frameCount())); }
    // Schedules Ping with no delay from inside a delayed call.
    void Chain() {
        g_calls.push_back(label + ".Chain@" + std::to_string(Time::frameCount()));
        Invoke("Ping", 0);
    }
    void CancelOther() {
        g_calls.push_back(label + ".CancelOther");
        cancelTarget->CancelInvoke();
    }
    // Reflected but takes an argument, so Invoke has to refuse it although the name is found.
    void Take(int) {}
};

class InvokeTest : public testkit::WorldTest {
protected:
    void SetUp() override { g_calls.clear(); }
    InvokeProbe* AddProbe(const std::string& label) {
        auto* p = world.CreateGameObject(label)->AddComponent<InvokeProbe>();
        p->label = label;
        return p;
    }
    void Frames(int n) { Step(n); }
};

}  // namespace

// The strings here are the names passed to Invoke, CancelInvoke and IsInvoking.
ENG_REFLECT(InvokeProbe) {
    r.method("Ping", &InvokeProbe::Ping);
    r.method("Pong", &InvokeProbe::Pong);
    r.method("Chain", &InvokeProbe::Chain);
    r.method("CancelOther", &InvokeProbe::CancelOther);
    r.method("Take", &InvokeProbe::Take);
}

// Scheduled after frame 1 (time 1/60), as from that frame's Update.
TEST_F(InvokeTest, FiresInTheFirstFrameWhoseTimeReachesTheDelay) {
    struct Case {
        float delay;
        float timeScale;
        int expectedFrame;  // -1: not within 40 frames
    };
    // Delay 0.1 at scale 1 is due at 1/60 + 0.1 = 7/60, hence frame 7. At scale 0.5 a frame moves
    // time by 1/120, so 1/120 + 0.05 = 7/120, again frame 7. A negative delay acts like 0. At
    // scale 0 even a zero delay stays pending.
    const Case cases[] = {{0.1f, 1, 7}, {0, 1, 2}, {-1, 1, 2}, {0.05f, 0.5f, 7}, {0.1f, 0, -1}, {0, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("delay " + std::to_string(c.delay) + " scale " + std::to_string(c.timeScale));
        g_calls.clear();
        // A new world per case starts the time and the frame count from zero.
        World w;
        auto* p = w.CreateGameObject("p")->AddComponent<InvokeProbe>();
        w.clock().timeScale = c.timeScale;
        w.Tick(kFrame);
        p->Invoke("Ping", c.delay);
        EXPECT_TRUE(p->IsInvoking("Ping"));
        // Stops at the first call, so a late or missing call shows up in the comparison below.
        for (int i = 0; i < 40 && g_calls.empty(); ++i) w.Tick(kFrame);
        if (c.expectedFrame < 0) {
            EXPECT_TRUE(g_calls.empty());
            EXPECT_TRUE(p->IsInvoking("Ping"));
        } else {
            EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Ping@" + std::to_string(c.expectedFrame)}));
            EXPECT_FALSE(p->IsInvoking("Ping"));
        }
    }
}

TEST_F(InvokeTest, TimeScaleZeroHoldsCallsUntilTimeMovesAgain) {
    InvokeProbe* p = AddProbe("p");
    p->Invoke("Ping", 0.05f);
    Frames(1);
    Time::setTimeScale(0);
    Frames(20);
    EXPECT_TRUE(g_calls.empty());
    Time::setTimeScale(1);
    // Time stood at 1/60 through frame 21. Frame 22 brings it to 2/60 and frame 23 to 3/60 = 0.05,
    // the due time.
    Frames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Ping@23"}));
}

TEST_F(InvokeTest, EarliestDueFirstThenSchedulingOrder) {
    InvokeProbe* a = AddProbe("a");
    InvokeProbe* b = AddProbe("b");
    b->Invoke("Pong", 0.05f);
    a->Invoke("Ping", 0.08f);
    a->Invoke("Pong", 0.02f);
    b->Invoke("Ping", 0.05f);
    world.Tick(0.1);  // everything is due in one pass
    // Due times are 0.02, 0.05, 0.05 and 0.08. The two calls of b tie, so Pong goes first because
    // it was scheduled first.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Pong@1", "b.Pong@1", "b.Ping@1", "a.Ping@1"}));
}

// Every call is its own entry, also for the same method scheduled each frame.
TEST_F(InvokeTest, OneCallPerFrameAllFire) {
    InvokeProbe* p = AddProbe("p");
    p->invokeEveryUpdate = true;
    Frames(10);  // Start in frame 1, so Update schedules in frames 1..10
    p->invokeEveryUpdate = false;
    Frames(5);
    std::vector<std::string> expected;
    // Update in frame f schedules for f/60 + 3/60, which is frame f + 3: frames 1 to 10 give 4 to
    // 13.
    for (int f = 4; f <= 13; ++f) expected.push_back("p.Ping@" + std::to_string(f));
    EXPECT_EQ(g_calls, expected);
}

TEST_F(InvokeTest, CallScheduledWhileFiringWaitsForTheNextFrame) {
    InvokeProbe* p = AddProbe("p");
    p->Invoke("Chain", 0);
    Frames(3);
    // Ping is already due when Chain schedules it, yet it must not join the running pass;
    // otherwise a method that reschedules itself with delay 0 would never let the frame end.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Chain@1", "p.Ping@2"}));
}

TEST_F(InvokeTest, FiresWhileDisabledOrInactive) {
    InvokeProbe* disabled = AddProbe("disabled");
    InvokeProbe* inactive = AddProbe("inactive");
    disabled->Invoke("Ping", 0.02f);
    inactive->Invoke("Ping", 0.02f);
    disabled->setEnabled(false);
    inactive->gameObject().SetActive(false);
    Frames(2);
    // 0.02 s lies between frame 1 (0.0167) and frame 2 (0.0333).
    EXPECT_EQ(g_calls, (std::vector<std::string>{"disabled.Ping@2", "inactive.Ping@2"}));
}

TEST_F(InvokeTest, DestroyingTheTargetCancelsItsCalls) {
    InvokeProbe* doomed = AddProbe("doomed");
    InvokeProbe* survivor = AddProbe("survivor");
    doomed->Invoke("Ping", 0.05f);
    doomed->Invoke("Pong", 0.5f);
    survivor->Invoke("Ping", 0.05f);
    world.Destroy(&doomed->gameObject());
    Frames(1);  // freed at the end of this frame
    // Both calls of doomed are gone together with the object, and the one of survivor stays.
    EXPECT_EQ(world.invokes().pendingCount(), 1u);
    // Runs past 0.5 s, when doomed.Pong would have been due.
    Frames(40);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"survivor.Ping@3"}));
}

TEST_F(InvokeTest, CancelByNameOrAllAndFromInsideACall) {
    InvokeProbe* p = AddProbe("p");
    InvokeProbe* q = AddProbe("q");
    p->Invoke("Ping", 0.05f);
    p->Invoke("Pong", 0.05f);
    p->Invoke("Ping", 0.1f);
    // Removes both pending Pings, the 0.05 and the 0.1 one, and leaves Pong alone.
    p->CancelInvoke("Ping");
    EXPECT_FALSE(p->IsInvoking("Ping"));
    EXPECT_TRUE(p->IsInvoking("Pong"));
    p->CancelInvoke();
    EXPECT_FALSE(p->IsInvoking("Pong"));

    // q's call is due in the same pass, after p's: cancelled before it fires.
    p->cancelTarget = q;
    p->Invoke("CancelOther", 0.02f);
    q->Invoke("Ping", 0.02f);
    Frames(10);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.CancelOther"}));
    // Cancelled entries must not linger in the queue, not even one cancelled in the middle of a
    // pass.
    EXPECT_EQ(world.invokes().pendingCount(), 0u);
}

TEST_F(InvokeTest, MethodThatCannotBeCalledIsAnErrorAndSchedulesNothing) {
    InvokeProbe* p = AddProbe("p");
    LogCapture log;
    p->Invoke("Flop", 1);
    p->Invoke("Take", 1);  // needs an argument
    // No frame has run yet: the name and the signature are checked when Invoke is called, not when
    // the delay is over.
    EXPECT_TRUE(log.ContainsError("Trying to Invoke method: InvokeProbe.Flop couldn't be called."));
    EXPECT_TRUE(log.ContainsError("Trying to Invoke method: InvokeProbe.Take couldn't be called."));
    EXPECT_FALSE(p->IsInvoking("Flop"));
    EXPECT_EQ(world.invokes().pendingCount(), 0u);
}
