// Time holds: game time stands still while any hold is on, and the game's own
// time scale is what comes back when the last one is released, whatever the
// game set in the meantime.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace {

constexpr double kFrame = testkit::kFrameSeconds;

struct Step {
    enum Op { SetOwn, Hold, Release } op;
    float value = 0;  // SetOwn: the scale; Release: index of the hold (order taken)
};

struct Case {
    const char* name;
    std::vector<Step> steps;
    float effective;  // Time::timeScale() after the steps
    float own;
    bool timeMoves;   // game time advances over the next frame
};

TEST(TimeHold, EffectiveScaleFollowsHoldsAndTheGamesOwnValue) {
    const Case cases[] = {
        {"own 1, no hold", {}, 1, 1, true},
        {"own 1 + hold", {{Step::Hold}}, 0, 1, false},
        {"own 1 + hold released", {{Step::Hold}, {Step::Release, 0}}, 1, 1, true},
        // The pause screen holds the game at 0; an ad opens and closes over it.
        {"own 0 + hold on", {{Step::SetOwn, 0}, {Step::Hold}}, 0, 0, false},
        {"own 0 + hold off stays paused", {{Step::SetOwn, 0}, {Step::Hold}, {Step::Release, 0}}, 0, 0, false},
        // A reward leaves the pause screen (own back to 1) before the ad closes.
        {"own set to 1 under a hold", {{Step::SetOwn, 0}, {Step::Hold}, {Step::SetOwn, 1}}, 0, 1, false},
        {"own set to 1 under a hold, released",
         {{Step::SetOwn, 0}, {Step::Hold}, {Step::SetOwn, 1}, {Step::Release, 0}}, 1, 1, true},
        {"two holds, first released", {{Step::Hold}, {Step::Hold}, {Step::Release, 0}}, 0, 1, false},
        {"two holds, both released", {{Step::Hold}, {Step::Hold}, {Step::Release, 1}, {Step::Release, 0}}, 1, 1, true},
        {"one hold released twice", {{Step::Hold}, {Step::Hold}, {Step::Release, 0}, {Step::Release, 0}}, 0, 1, false},
        {"own 0.5 comes back", {{Step::SetOwn, 0.5f}, {Step::Hold}, {Step::Release, 0}}, 0.5f, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.makeCurrent();
        std::vector<int> ids;
        for (const Step& s : c.steps) {
            switch (s.op) {
                case Step::SetOwn: Time::setTimeScale(s.value); break;
                case Step::Hold: ids.push_back(Time::AddHold()); break;
                case Step::Release: Time::RemoveHold(ids.at(std::size_t(s.value))); break;
            }
        }
        EXPECT_FLOAT_EQ(Time::timeScale(), c.effective);
        EXPECT_FLOAT_EQ(Time::ownTimeScale(), c.own);
        const double before = Time::timeAsDouble();
        w.Tick(kFrame);
        EXPECT_EQ(Time::timeAsDouble() > before, c.timeMoves);
        EXPECT_EQ(Time::deltaTime() > 0, c.timeMoves);
    }
}

TEST(TimeHold, IdsAreDistinctAndUnknownIdsAreIgnored) {
    World w;
    w.makeCurrent();
    const int a = Time::AddHold(), b = Time::AddHold();
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    Time::RemoveHold(0);
    Time::RemoveHold(-3);
    Time::RemoveHold(b + 100);
    EXPECT_EQ(Time::holdCount(), 2);
    Time::RemoveHold(a);
    Time::RemoveHold(b);
    EXPECT_EQ(Time::holdCount(), 0);
    EXPECT_GT(Time::AddHold(), b);  // not reused
}

// The schedulers and the fixed steps read the effective scale: a hold freezes
// game-time waits, delayed calls and FixedUpdate, real-time waits keep going.
class HoldProbe : public MonoBehaviour {
    ENG_CLASS(HoldProbe, MonoBehaviour)
public:
    std::vector<std::string> events;
    int fixedSteps = 0;
    void Start() override {
        StartCoroutine(GameWait());
        StartCoroutine(RealWait());
        Invoke("Ping", 0.1f);
    }
    void FixedUpdate() override { ++fixedSteps; }
    void Ping() { events.push_back("invoke"); }
    Routine GameWait() {
        co_await WaitForSeconds{0.1f};
        events.push_back("game wait");
    }
    Routine RealWait() {
        co_await WaitForSecondsRealtime{0.1f};
        events.push_back("real wait");
    }
};

}  // namespace

ENG_REFLECT(HoldProbe) { r.method("Ping", &HoldProbe::Ping); }

namespace {

TEST(TimeHold, FreezesGameTimeWaitsInvokesAndFixedStepsButNotRealTime) {
    World w;
    w.makeCurrent();
    auto* p = w.CreateGameObject("p")->AddComponent<HoldProbe>();
    w.Tick(kFrame);
    const int hold = Time::AddHold();
    const int fixedBefore = p->fixedSteps;
    for (int i = 0; i < 30; ++i) w.Tick(kFrame);
    EXPECT_EQ(p->events, (std::vector<std::string>{"real wait"}));
    EXPECT_EQ(p->fixedSteps, fixedBefore);
    Time::RemoveHold(hold);
    for (int i = 0; i < 10; ++i) w.Tick(kFrame);
    EXPECT_EQ(p->events, (std::vector<std::string>{"real wait", "invoke", "game wait"}));  // invokes fire before routines
    EXPECT_GT(p->fixedSteps, fixedBefore);
}

}  // namespace
