// Sequences: timeline building and timing, start values of inserted tweens,
// the sequence ease, loops with callbacks, nested loops, rewinding, killing,
// building rules and destroyed targets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/Sequence.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace {

constexpr double kFrame = testkit::kFrameSeconds;

class SequenceTest : public testkit::WorldTest {
protected:
    GameObject* go = world.CreateGameObject("Mover");
    Transform& t = go->transform();
    std::vector<std::string> log;

    void Frames(int n) { Step(n); }
    // A linear 0 -> 1 tween of `v`.
    static Tween Ramp(float& v, float duration) {
        return Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.f, duration).SetEase(Ease::Linear);
    }
    std::function<void()> Note(std::string what) {
        return [this, what] { log.push_back(what); };
    }
};

TEST_F(SequenceTest, TimelineBuildingPlacesEachPart) {
    float a = 0, b = 0, c = 0, d = 0, e = 0;
    std::vector<double> callbackTimes;
    auto stamp = [&] { callbackTimes.push_back(Time::timeAsDouble()); };
    Sequence s = Tweens::NewSequence();
    s.Append(Ramp(a, 0.5f));          // 0    .. 0.5
    s.Join(Ramp(b, 0.25f));           // 0    .. 0.25, with a
    s.AppendInterval(0.25f);          // 0.5  .. 0.75
    s.Join(Ramp(e, 0.1f));            // 0.5  .. 0.6, with the interval
    s.AppendCallback(stamp);          // 0.75
    s.Append(Ramp(c, 0.5f));          // 0.75 .. 1.25
    s.Insert(0.1f, Ramp(d, 0.2f));    // 0.1  .. 0.3
    s.InsertCallback(1.f, stamp);     // 1.0
    s.PrependInterval(0.5f);          // all of it half a second later
    int done = 0;
    s.OnComplete([&] { ++done; });
    EXPECT_FLOAT_EQ(s.Duration(), 1.75f);

    struct Check { int frame; float a, b, c, d, e; };
    const Check checks[] = {
        {30, 0, 0, 0, 0, 0},            // the prepended interval
        {36, 0.2f, 0.4f, 0, 0, 0},      // 0.6 s: d starts right now
        {45, 0.5f, 1, 0, 0.75f, 0},     // 0.75 s
        {63, 1, 1, 0, 1, 0.5f},         // 1.05 s: e with the interval
        {90, 1, 1, 0.5f, 1, 1},         // 1.5 s
        {105, 1, 1, 1, 1, 1},           // 1.75 s: the end
    };
    int frame = 0;
    for (const Check& k : checks) {
        Frames(k.frame - frame);
        frame = k.frame;
        SCOPED_TRACE(k.frame);
        EXPECT_NEAR(a, k.a, 1e-4f);
        EXPECT_NEAR(b, k.b, 1e-4f);
        EXPECT_NEAR(c, k.c, 1e-4f);
        EXPECT_NEAR(d, k.d, 1e-4f);
        EXPECT_NEAR(e, k.e, 1e-4f);
    }
    ASSERT_EQ(callbackTimes.size(), 2u);
    EXPECT_NEAR(callbackTimes[0], 1.25, 1e-6);
    EXPECT_NEAR(callbackTimes[1], 1.5, 1e-6);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, TweensTakeTheirStartValuesWhenThePlayHeadReachesThem) {
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMove(t, {4, 0, 0}, 0.3f).SetEase(Ease::Linear));
    s.Insert(0.3f, Tweens::LocalMove(t, {10, 0, 0}, 0.3f).SetEase(Ease::Linear));  // starts from 4, not from 0
    Frames(27);  // 0.45 s
    EXPECT_NEAR(t.localPosition().x, 7.f, 1e-3f);
    Frames(9);
    EXPECT_EQ(t.localPosition().x, 10.f);

    // A zero-length tween put into a sequence is written when reached, not when made.
    auto* sr = go->AddComponent<SpriteRenderer>();
    Sequence z = Tweens::NewSequence();
    z.AppendInterval(0.5f);
    z.Append(Tweens::Fade(*sr, 0.f, 0.f));
    EXPECT_EQ(sr->color().a, 1.f);
    Frames(29);
    EXPECT_EQ(sr->color().a, 1.f);
    Frames(1);
    EXPECT_EQ(sr->color().a, 0.f);
}

TEST_F(SequenceTest, TheSequenceEaseWarpsTheWholeTimelineAndLoopsReplayCallbacks) {
    struct Case {
        const char* name;
        Ease ease;
        float callbackAt;
        std::vector<double> expectedTimes;  // frame times at which the callback fires
    };
    // InQuad: the play head is at 2 (t/2)^2, so the callback at 1 comes at sqrt(2) s
    // (frame 85), and again 2 s later in the second loop. InBounce moves the head back
    // and forth early on: the callback still fires once per loop.
    const Case cases[] = {
        {"Linear", Ease::Linear, 1.f, {1.0, 3.0}},
        {"InQuad", Ease::InQuad, 1.f, {85 / 60.0, 205 / 60.0}},
        {"InBounce", Ease::InBounce, 0.1f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float v = 0;
        std::vector<double> times;
        Sequence s = Tweens::NewSequence();
        s.AppendInterval(1.f);
        s.InsertCallback(c.callbackAt, [&] { times.push_back(Time::timeAsDouble()); });
        s.Append(Ramp(v, 1.f));
        s.SetEase(c.ease).SetLoops(2);
        const double start = Time::timeAsDouble();
        Frames(90);
        if (c.ease == Ease::InQuad) {
            EXPECT_NEAR(v, 0.125f, 1e-3f);  // head at 1.125 s of the timeline
        }
        Frames(150);
        EXPECT_FALSE(s.IsActive());
        if (c.expectedTimes.empty()) {
            EXPECT_EQ(times.size(), 2u);
        } else {
            ASSERT_EQ(times.size(), c.expectedTimes.size());
            for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(times[i] - start, c.expectedTimes[i], 1e-6);
        }
    }
}

TEST_F(SequenceTest, YoyoSequencesPlayBackWithTheirCallbacks) {
    float v = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(Ramp(v, 1.f));
    s.InsertCallback(0.25f, Note("cb"));
    s.SetLoops(2, LoopType::Yoyo).OnStepComplete(Note("step")).OnComplete(Note("done"));
    Frames(90);
    EXPECT_NEAR(v, 0.5f, 1e-4f);
    EXPECT_EQ(log, (std::vector<std::string>{"cb", "step"}));
    Frames(30);
    EXPECT_EQ(v, 0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"cb", "step", "cb", "step", "done"}));
}

TEST_F(SequenceTest, NestedYoyoLoopsReportEveryStepInEachLoopOfTheSequence) {
    int steps = 0, completes = 0;
    std::vector<int> stepsAtEnd;
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalRotate(t, {45, 0, 0}, 0.1f)
                 .SetEase(Ease::Linear)
                 .SetLoops(4, LoopType::Yoyo)
                 .OnStepComplete([&] { ++steps; })
                 .OnComplete([&] { ++completes; }));
    s.AppendCallback([&] { stepsAtEnd.push_back(steps); });
    s.SetLoops(2);
    Frames(12);  // 0.2 s: one swing there and one back
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(Mathf::DeltaAngle(t.localEulerAngles().x, 0), 0.f, 1e-3f);
    Frames(60);
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(stepsAtEnd, (std::vector<int>{4, 8}));
    EXPECT_EQ(t.localEulerAngles(), Vec3(0, 0, 0));
}

TEST_F(SequenceTest, RestartLoopsRewindEveryTweenToItsStart) {
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::LocalMove(t, {5, 0, 0}, 0.5f).SetEase(Ease::Linear));
    s.Append(Tweens::Scale(t, 3.f, 0.5f).SetEase(Ease::Linear));
    s.SetLoops(2);
    Frames(59);
    EXPECT_NEAR(t.localScale().x, 1.f + 2.f * (59.f / 60.f - 0.5f) / 0.5f, 1e-3f);
    Frames(2);  // into the second loop: the scale is back before its tween is reached again
    EXPECT_EQ(t.localScale(), Vec3(1, 1, 1));
    EXPECT_NEAR(t.localPosition().x, 5.f / 30.f, 1e-3f);
    Frames(59);
    EXPECT_EQ(t.localPosition().x, 5.f);
    EXPECT_EQ(t.localScale(), Vec3(3, 3, 3));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillingAndCompleting) {
    // Killed by its own callback half way: nothing after it plays.
    float a = 0, b = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(Ramp(a, 1.f));
    s.InsertCallback(0.5f, [&] { s.Kill(); });
    s.Append(Ramp(b, 1.f));
    s.OnComplete(Note("never"));
    Frames(120);
    EXPECT_NEAR(a, 0.5f, 1e-4f);
    EXPECT_EQ(b, 0.f);
    EXPECT_FALSE(s.IsActive());

    // Killed from inside its own OnComplete, and from a nested tween's OnComplete.
    Sequence k = Tweens::NewSequence();
    Tween inner = Ramp(a, 0.1f).OnComplete([&] { k.Kill(); });
    k.Append(inner);
    k.Append(Ramp(b, 1.f));
    Frames(60);
    EXPECT_FALSE(k.IsActive());
    EXPECT_EQ(b, 0.f);
    Sequence selfKill = Tweens::NewSequence();
    selfKill.AppendInterval(0.1f).OnComplete([&] {
        log.push_back("done");
        selfKill.Kill(true);
    });
    Frames(10);
    EXPECT_EQ(log, std::vector<std::string>{"done"});

    // A tween inside a sequence is controlled through it.
    log.clear();
    LogCapture capture;
    a = 0;
    Tween nested = Ramp(a, 0.5f);
    Sequence n = Tweens::NewSequence();
    n.Append(nested);
    nested.Kill();
    nested.Complete();
    EXPECT_TRUE(capture.Contains("control the sequence instead"));
    EXPECT_TRUE(nested.IsActive());
    Frames(15);
    EXPECT_NEAR(a, 0.5f, 1e-4f);

    // Complete plays what is left at once, callbacks once per loop included.
    int calls = 0;
    Sequence c = Tweens::NewSequence();
    c.Append(Ramp(b, 1.f));
    c.InsertCallback(0.5f, [&] { ++calls; });
    c.SetLoops(3).OnComplete(Note("complete"));
    b = 0;
    c.Complete();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(b, 1.f);
    EXPECT_EQ(log, std::vector<std::string>{"complete"});
    EXPECT_FALSE(c.IsActive());
}

TEST_F(SequenceTest, BuildingRules) {
    LogCapture capture;
    float a = 0, b = 0;
    // A tween's own delay and loops are part of its place on the timeline; endless loops count once.
    Sequence s = Tweens::NewSequence();
    s.Append(Ramp(a, 0.5f).SetDelay(0.25f));
    s.Append(Ramp(b, 0.25f).SetLoops(-1));
    EXPECT_FLOAT_EQ(s.Duration(), 1.f);
    // Nested sequences.
    float c = 0;
    Sequence inner = Tweens::NewSequence();
    inner.AppendInterval(0.1f).Append(Ramp(c, 0.2f));
    s.Append(inner);
    EXPECT_FLOAT_EQ(s.Duration(), 1.3f);

    Sequence other = Tweens::NewSequence();
    other.Append(inner);
    EXPECT_TRUE(capture.ContainsError("already inside a sequence"));
    s.Append(s);
    EXPECT_TRUE(capture.ContainsError("cannot contain itself"));
    inner.Append(s);
    EXPECT_TRUE(capture.ContainsError("cannot contain itself"));
    Tween dead = Ramp(a, 1.f);
    dead.Kill();
    s.Append(dead);
    EXPECT_TRUE(capture.ContainsError("no longer active"));
    float untouched = 0;
    s.Insert(-1.f, Ramp(untouched, 1.f));  // refused: it plays on its own instead
    EXPECT_TRUE(capture.ContainsError("Sequence.Insert: the time must be a finite number >= 0"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.3f);

    Frames(15);  // 0.25 s: a's delay is just over
    EXPECT_NEAR(a, 0.f, 1e-4f);
    s.AppendInterval(1.f);
    EXPECT_TRUE(capture.ContainsError("already started playing"));
    Frames(63);  // 1.3 s
    EXPECT_EQ(a, 1.f);
    EXPECT_EQ(b, 1.f);
    EXPECT_EQ(c, 1.f);
    EXPECT_FALSE(s.IsActive());

    // A tween that already plays on its own cannot join a sequence.
    Tween running = Ramp(a, 1.f);
    Frames(1);
    Sequence late = Tweens::NewSequence();
    late.Append(running);
    EXPECT_TRUE(capture.ContainsError("already started playing on its own"));
    EXPECT_TRUE(running.IsActive());
}

TEST_F(SequenceTest, DestroyedTargetsInsideSequences) {
    GameObject* doomed = world.CreateGameObject("Doomed");
    float a = 0;
    Sequence s = Tweens::NewSequence();
    s.Append(Tweens::Move(doomed->transform(), {3, 0, 0}, 1.f));
    s.Join(Ramp(a, 1.f));
    s.OnComplete(Note("done"));
    Frames(10);
    Destroy(doomed);
    Frames(60);
    EXPECT_EQ(a, 1.f);  // the rest of the sequence goes on
    EXPECT_EQ(log, std::vector<std::string>{"done"});

    // A sequence linked to an object dies with it, silently.
    GameObject* owner = world.CreateGameObject("Owner");
    Sequence linked = Tweens::NewSequence();
    linked.Append(Ramp(a, 1.f)).SetLink(owner).OnComplete(Note("linked done"));
    a = 0;
    Frames(10);
    Destroy(owner);
    Frames(60);
    EXPECT_FALSE(linked.IsActive());
    EXPECT_LT(a, 0.5f);
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

}  // namespace
