// Tweens: eases, start-value capture, rotation modes, loops and callbacks,
// killing, target lifetime, time scale 0, zero-length tweens and the
// per-world tween system.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/anim/Sequence.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "engine/text/TextLabel.h"
#include "engine/text/UIText.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace tweentest {
// A scene component whose ease comes from scene data.
class Swiper : public MonoBehaviour {
    ENG_CLASS(Swiper, MonoBehaviour)
public:
    Ease tweenType = kDefaultEase;
};
}  // namespace tweentest

ENG_REFLECT(tweentest::Swiper) { r.field("tweenType", &tweentest::Swiper::tweenType); }

namespace {

static_assert(ColorTarget<SpriteRenderer>);
static_assert(ColorTarget<Graphic>);
static_assert(AnchoredTarget<RectTransform>);

constexpr double kFrame = testkit::kFrameSeconds;

class TweenTest : public testkit::WorldTest {
protected:
    GameObject* go = world.CreateGameObject("Mover");
    Transform& t = go->transform();

    void Frames(int n) { Step(n); }
};

// --- eases -------------------------------------------------------------------

TEST(EaseTest, EveryEaseIsNamedAndPinnedAtBothEnds) {
    const EnumInfo& info = EnumTraits<Ease>::info();
    ASSERT_EQ(info.values.size(), 31u);  // Linear + 10 families x In/Out/InOut
    for (const auto& [name, value] : info.values) {
        const Ease e = static_cast<Ease>(value);
        EXPECT_EQ(EaseEvaluate(e, 0.f), 0.f) << name;
        EXPECT_EQ(EaseEvaluate(e, 1.f), 1.f) << name;
        EXPECT_EQ(EaseEvaluate(e, -0.5f), 0.f) << name;
        EXPECT_EQ(EaseEvaluate(e, 2.f), 1.f) << name;
        EXPECT_EQ(std::string(EaseName(e)), name);
        Ease back{};
        std::string error;
        ASSERT_TRUE(EaseFromName(name, back, error)) << error;
        EXPECT_EQ(back, e);
    }
}

TEST(EaseTest, EachNameDrivesItsOwnCurve) {
    // Midpoints of the textbook curves: a curve wired to the wrong name shows here.
    struct Case { Ease ease; float at, expected; };
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},       {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InQuart, 0.5f, 0.0625f},    {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},    {Ease::OutQuint, 0.5f, 0.96875f},  {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},  {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InExpo, 0.5f, 0.03125f},
        {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InCirc, 0.5f, 0.1339746f},  {Ease::OutCirc, 0.5f, 0.8660254f},
        {Ease::InBack, 0.5f, -0.0876975f},  {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InOutBounce, 0.25f, 0.1171875f},
    };
    for (const Case& c : cases) EXPECT_NEAR(EaseEvaluate(c.ease, c.at), c.expected, 1e-5f) << EaseName(c.ease);
    // Elastic curves overshoot on their way out.
    float peak = 0;
    for (int i = 1; i < 100; ++i) peak = std::max(peak, EaseEvaluate(Ease::OutElastic, i / 100.f));
    EXPECT_GT(peak, 1.f);
    EXPECT_EQ(kDefaultEase, Ease::OutQuad);
}

TEST(EaseTest, UnknownNamesAreReportedWithTheAcceptedOnes) {
    Ease e = Ease::Linear;
    std::string error;
    EXPECT_FALSE(EaseFromName("OutCubical", e, error));
    EXPECT_NE(error.find("unknown ease \"OutCubical\""), std::string::npos) << error;
    EXPECT_NE(error.find("InOutBounce"), std::string::npos) << error;
    EXPECT_EQ(e, Ease::Linear);

    // Scene data names the ease; a bad name fails the load with file, object and field.
    World w;
    auto ok = SceneLoader::LoadText(
        R"({"objects": [ {"name": "Strip", "components": [ {"type": "tweentest::Swiper", "fields": {"tweenType": "InBounce"}} ]} ]})",
        "swipe.json", w, {});
    ASSERT_TRUE(ok) << FormatErrors(ok.errors);
    EXPECT_EQ(ok.roots[0]->GetComponent<tweentest::Swiper>()->tweenType, Ease::InBounce);
    auto bad = SceneLoader::LoadText(
        R"({"objects": [ {"name": "Strip", "components": [ {"type": "tweentest::Swiper", "fields": {"tweenType": "Bouncy"}} ]} ]})",
        "swipe.json", w, {});
    ASSERT_FALSE(bad);
    const std::string what = bad.errors[0].what();
    EXPECT_NE(what.find("swipe.json"), std::string::npos) << what;
    EXPECT_NE(what.find("tweenType"), std::string::npos) << what;
    EXPECT_NE(what.find("Bouncy"), std::string::npos) << what;
}

// --- playing -----------------------------------------------------------------

TEST_F(TweenTest, PlaysOnGameTimeAndEndsExactlyOnTarget) {
    int completed = 0, updates = 0;
    Tween tw = Tweens::Move(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; }).OnUpdate([&] {
        ++updates;
    });
    EXPECT_EQ(t.position(), Vec3::zero());  // nothing moves before the first tween update
    Frames(30);
    EXPECT_NEAR(t.position().x, 5.f, 1e-3f);
    EXPECT_TRUE(tw.IsActive());
    Frames(29);
    EXPECT_EQ(completed, 0);
    Frames(1);  // 60 frames of 1/60 s: exactly one second
    EXPECT_EQ(t.position().x, 10.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(updates, 60);
    EXPECT_FALSE(tw.IsActive());
    // A finished tween's handle does nothing.
    tw.Kill(true);
    tw.Complete();
    tw.SetDelay(1).SetLoops(3);
    Frames(5);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, StartValuesAreTakenWhenTheDelayEnds) {
    Tween tw = Tweens::LocalMove(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(15);
    t.setLocalPosition({6, 0, 0});  // moved by a script during the delay
    Frames(15);                     // the delay is over: the tween starts here, from 6
    Frames(30);
    EXPECT_NEAR(t.localPosition().x, 8.f, 1e-3f);
    Frames(30);
    EXPECT_EQ(t.localPosition().x, 10.f);
    EXPECT_FALSE(tw.IsActive());

    // Relative mode adds to the value found at the start.
    t.setLocalPosition({1, 1, 0});
    Tweens::LocalMove(t, {2, 0, 0}, 0.5f).SetRelative().SetDelay(0.25f);
    Frames(10);
    t.setLocalPosition({4, 1, 0});
    Frames(60);
    EXPECT_EQ(t.localPosition(), Vec3(6, 1, 0));
}

TEST_F(TweenTest, RotationModes) {
    struct Case {
        const char* name;
        float startZ;
        float arg;
        bool by;  // RotateBy, else rotate-to
        float halfwayZ, endZ;
    };
    const Case cases[] = {
        {"by +180 turns half round", 0, 180, true, 90, 180},
        {"by -180 turns the other way", 0, -180, true, 270, 180},
        {"by +360 is a full turn", 0, 360, true, 180, 0},
        {"by +180 across 0", 350, 180, true, 80, 170},
        {"to 10 from 350 goes up through 0", 350, 10, false, 0, 10},
        {"to 350 from 10 goes down through 0", 10, 350, false, 0, 350},
        {"to -90 goes the short way to 270", 0, -90, false, 315, 270},
        {"to 90 reads back exactly 90", 0, 90, false, 45, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.setEulerAngles({0, 0, c.startZ});
        Tween tw = c.by ? Tweens::RotateBy(t, {0, 0, c.arg}, 1.f) : Tweens::Rotate(t, {0, 0, c.arg}, 1.f);
        tw.SetEase(Ease::Linear);
        Frames(30);
        EXPECT_NEAR(Mathf::DeltaAngle(t.eulerAngles().z, c.halfwayZ), 0.f, 0.05f) << t.eulerAngles().z;
        Frames(30);
        EXPECT_EQ(t.eulerAngles().z, c.endZ);
        EXPECT_FALSE(tw.IsActive());
    }
    // Relative rotate-to is a rotate-by: no shortest way.
    t.setLocalEulerAngles({0, 0, 0});
    Tweens::LocalRotate(t, {0, 0, 270}, 1.f).SetRelative().SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(t.localEulerAngles().z, 135.f, 0.05f);
}

TEST_F(TweenTest, LoopsReportEachStep) {
    struct Case { int loops; LoopType type; float endX; };
    const Case cases[] = {{3, LoopType::Restart, 10}, {2, LoopType::Yoyo, 0}, {3, LoopType::Yoyo, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loops);
        t.setPosition({0, 0, 0});
        std::vector<std::string> log;
        std::vector<float> xAtStep;
        Tweens::Move(t, {10, 0, 0}, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnStepComplete([&] {
                log.push_back("step");
                xAtStep.push_back(t.position().x);
            })
            .OnComplete([&] { log.push_back("complete"); });
        Frames(45);  // the middle of the second cycle
        EXPECT_NEAR(t.position().x, 5.f, 1e-3f);  // half way, forward (Restart) or back (Yoyo)
        Frames(30 * c.loops);
        std::vector<std::string> expected(static_cast<std::size_t>(c.loops), "step");
        expected.push_back("complete");
        EXPECT_EQ(log, expected);
        EXPECT_EQ(t.position().x, c.endX);
        // Each step ends on its cycle's end: the target, or the start on a Yoyo way back.
        for (std::size_t i = 0; i < xAtStep.size(); ++i)
            EXPECT_EQ(xAtStep[i], c.type == LoopType::Yoyo && i % 2 == 1 ? 0.f : 10.f) << i;
    }
    // One long frame crossing several cycles reports every one of them.
    int steps = 0;
    Tweens::To([] { return 0.f; }, [](float) {}, 1.f, 0.05f).SetLoops(4).OnStepComplete([&] { ++steps; });
    world.Tick(0.25);
    EXPECT_EQ(steps, 4);
    // Endless loops go on until killed.
    steps = 0;
    Tween endless = Tweens::To([] { return 0.f; }, [](float) {}, 1.f, 0.1f).SetLoops(-1).OnStepComplete([&] { ++steps; });
    Frames(60);
    EXPECT_EQ(steps, 10);
    EXPECT_TRUE(endless.IsActive());
    endless.Kill();
    EXPECT_FALSE(endless.IsActive());
}

TEST_F(TweenTest, KillCompleteAndPause) {
    // Kill from inside its own OnComplete, and a kill of another tween from there.
    int completes = 0;
    Tween other = Tweens::Scale(t, 3.f, 2.f);
    Tween self;
    self = Tweens::Move(t, {1, 0, 0}, 0.1f).OnComplete([&] {
        ++completes;
        self.Kill();
        self.Kill(true);
        other.Kill();
    });
    Frames(10);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(other.IsActive());
    const Vec3 scaleWhenKilled = t.localScale();
    Frames(10);
    EXPECT_EQ(t.localScale(), scaleWhenKilled);  // a killed tween writes nothing more

    // Killing from OnUpdate stops the rest of that pass: no OnComplete.
    int updates = 0;
    completes = 0;
    Tween fromUpdate;
    fromUpdate = Tweens::Move(t, {5, 0, 0}, 0.f).OnUpdate([&] {
        ++updates;
        fromUpdate.Kill();
    }).OnComplete([&] { ++completes; });
    Frames(2);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 0);

    // Complete jumps to the end with the callbacks; Kill(true) too; an endless one ends its cycle.
    std::vector<std::string> log;
    Tween a = Tweens::LocalMove(t, {7, 0, 0}, 5.f).SetDelay(1).OnStepComplete([&] { log.push_back("a.step"); }).OnComplete([&] {
        log.push_back("a.done");
    });
    a.Complete();
    EXPECT_EQ(t.localPosition().x, 7.f);
    EXPECT_FALSE(a.IsActive());
    Tween b = Tweens::Scale(t, 2.f, 5.f).OnComplete([&] { log.push_back("b.done"); });
    Frames(1);
    b.Kill(true);
    EXPECT_EQ(t.localScale(), Vec3(2, 2, 2));
    Tween c = Tweens::LocalMove(t, {0, 0, 0}, 1.f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { log.push_back("c.done"); });
    Frames(90);  // in the second (backward) cycle
    c.Complete();
    EXPECT_EQ(t.localPosition().x, 7.f);  // the end of a backward cycle is the start
    EXPECT_EQ(log, (std::vector<std::string>{"a.step", "a.done", "b.done", "c.done"}));

    // Paused tweens keep still and keep their place.
    Tween p = Tweens::LocalMove(t, {17, 0, 0}, 1.f).SetEase(Ease::Linear);
    Frames(30);
    p.Pause();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(p.IsActive());
    Frames(30);
    EXPECT_NEAR(t.localPosition().x, 12.f, 1e-3f);
    p.Play();
    Frames(30);
    EXPECT_EQ(t.localPosition().x, 17.f);
}

TEST_F(TweenTest, DestroyedTargetsEndTheirTweensSilently) {
    GameObject* owner = world.CreateGameObject("Owner");
    int callbacks = 0;
    Tween onTarget = Tweens::Move(t, {10, 0, 0}, 1.f).OnComplete([&] { ++callbacks; });
    float value = 0;
    Tween linked = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.f, 1.f)
                       .SetLink(owner)
                       .OnComplete([&] { ++callbacks; });
    Frames(10);
    Destroy(go);
    Destroy(owner);
    Frames(1);  // freed at the end of this frame
    EXPECT_FALSE(onTarget.IsActive());
    EXPECT_FALSE(linked.IsActive());
    const float valueWhenGone = value;
    Frames(70);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(value, valueWhenGone);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, KillTweensOfATargetOrItsObject) {
    GameObject* other = world.CreateGameObject("Other");
    auto* sr = go->AddComponent<SpriteRenderer>();
    Tweens::Move(t, {1, 0, 0}, 1.f);
    Tweens::Scale(t, 2.f, 1.f);
    Tweens::Fade(*sr, 0.f, 1.f);
    Tween keep = Tweens::Move(other->transform(), {1, 0, 0}, 1.f);
    float v = 0;
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.f, 1.f).SetLink(go);
    EXPECT_EQ(Tweens::KillTweensOf(&t), 2);
    EXPECT_EQ(Tweens::KillTweensOf(go), 2);  // the renderer's fade and the linked tween
    EXPECT_EQ(Tweens::KillTweensOf(go), 0);
    EXPECT_EQ(Tweens::KillTweensOf(nullptr), 0);
    EXPECT_TRUE(keep.IsActive());
    // complete = true finishes them first.
    Tweens::Move(t, {4, 0, 0}, 1.f);
    EXPECT_EQ(Tweens::KillTweensOf(go, true), 1);
    EXPECT_EQ(t.position().x, 4.f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesEverything) {
    Tween delayed = Tweens::LocalMove(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.25f);
    Tween running = Tweens::Scale(t, 3.f, 1.f).SetEase(Ease::Linear);
    int zeroDone = 0;
    Frames(30);
    const Vec3 scale = t.localScale();
    Time::setTimeScale(0);
    float alpha = 1;
    Tweens::To([&] { return alpha; }, [&](float a) { alpha = a; }, 0.f, 0.f).OnComplete([&] { ++zeroDone; });
    EXPECT_EQ(alpha, 0.f);  // a zero-length tween writes at once, even now
    Frames(60);
    EXPECT_EQ(t.localScale(), scale);
    EXPECT_EQ(zeroDone, 0);  // but its callbacks wait for time to run
    t.setLocalPosition({4, 0, 0});  // the delayed tween has started: this is overwritten later
    Time::setTimeScale(1);
    Frames(30);
    EXPECT_EQ(zeroDone, 1);
    EXPECT_NEAR(t.localScale().x, 3.f, 1e-3f);
    EXPECT_TRUE(delayed.IsActive());
    EXPECT_FALSE(running.IsActive());
    EXPECT_NEAR(t.localPosition().x, 7.5f, 1e-3f);  // 0.75 s after its start at x = 0
}

TEST_F(TweenTest, ZeroLengthTweensApplyInTheCreatingCall) {
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->setColor({1, 0.5f, 0, 1});
    int done = 0;
    Tween fade = Tweens::Fade(*sr, 0.f, 0.f).OnComplete([&] { ++done; });
    EXPECT_EQ(sr->color().a, 0.f);  // read back at once
    EXPECT_EQ(sr->color().g, 0.5f);
    EXPECT_TRUE(fade.IsActive());
    Frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(fade.IsActive());

    // A delay set afterwards takes the write back until the delay is over.
    Tween later = Tweens::Color(*sr, Color::red(), 0.f);
    EXPECT_EQ(sr->color(), Color::red());
    later.SetDelay(0.5f);
    EXPECT_EQ(sr->color(), Color(1, 0.5f, 0, 0));
    Frames(29);
    EXPECT_EQ(sr->color(), Color(1, 0.5f, 0, 0));
    Frames(1);
    EXPECT_EQ(sr->color(), Color::red());
    // Relative mode set afterwards adds to the start instead.
    t.setLocalScale({1, 1, 1});
    Tweens::Scale(t, 1.f, 0.f).SetRelative();
    EXPECT_EQ(t.localScale(), Vec3(2, 2, 2));
}

TEST_F(TweenTest, TweensOnOneValueAllRunAndTheLastWriteWins) {
    Tween first = Tweens::Move(t, {10, 0, 0}, 1.f).SetEase(Ease::Linear);
    Tween second = Tweens::Move(t, {-10, 0, 0}, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    // Both start in the first tween pass, in creation order: the second one's
    // start value is what the first one wrote just before it.
    const float secondStart = 10.f / 60.f;
    EXPECT_NEAR(t.position().x, secondStart + (-10.f - secondStart) * 0.5f, 1e-3f);
    EXPECT_TRUE(first.IsActive());
    Frames(15);
    EXPECT_FALSE(second.IsActive());
    Frames(1);
    // The first one goes on from its own start value.
    EXPECT_NEAR(t.position().x, 10.f * 31.f / 60.f, 1e-3f);
    // A script write in Update is overwritten by the tween phase the same frame.
    t.setPosition({100, 0, 0});
    Frames(1);
    EXPECT_NEAR(t.position().x, 10.f * 32.f / 60.f, 1e-3f);
}

TEST_F(TweenTest, ColourAndRectTargets) {
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->setColor(Color::white());
    Tweens::Color(*sr, Color(0, 0, 1, 0.5f), 1.f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(sr->color().r, 0.5f, 1e-3f);
    EXPECT_NEAR(sr->color().a, 0.75f, 1e-3f);
    Frames(30);
    EXPECT_EQ(sr->color(), Color(0, 0, 1, 0.5f));

    // Text in the world and in the UI takes the same colour tweens.
    static_assert(ColorTarget<TextLabel> && ColorTarget<UIText> && ColorTarget<Graphic>);
    auto* label = world.CreateGameObject("Label")->AddComponent<TextLabel>();
    auto* uiText = world.CreateGameObject("Caption", nullptr, &RectTransform::StaticType())->AddComponent<UIText>();
    label->setColor(Color::white());
    uiText->setColor(Color::white());
    Tweens::Fade(*label, 0.f, 1.f).SetEase(Ease::Linear);
    Tweens::Color(*uiText, Color(1, 0, 0, 1), 1.f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(label->color().a, 0.5f, 1e-3f);
    EXPECT_NEAR(uiText->color().g, 0.5f, 1e-3f);
    Frames(30);
    EXPECT_EQ(label->color(), Color(1, 1, 1, 0));
    EXPECT_EQ(uiText->color(), Color(1, 0, 0, 1));

    GameObject* ui = world.CreateGameObject("Strip", nullptr, &RectTransform::StaticType());
    auto& rect = static_cast<RectTransform&>(ui->transform());
    rect.setAnchoredPosition({100, 0});
    Tweens::AnchorMove(rect, {-100, 50}, 1.f).SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(rect.anchoredPosition().x, 0.f, 1e-2f);
    Frames(30);
    EXPECT_EQ(rect.anchoredPosition(), Vec2(-100, 50));
}

TEST_F(TweenTest, ShakeSwingsWithinStrengthAndComesBack) {
    auto run = [&](uint32_t seed, Vec3 strength, std::vector<Vec3>& samples) {
        t.setLocalEulerAngles({0, 0, 30});
        Random::InitState(seed);
        Tween s = Tweens::ShakeRotation(t, 1.f, strength, 20, 20);
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            samples.push_back(t.localEulerAngles());
        }
        EXPECT_FALSE(s.IsActive());
    };
    std::vector<Vec3> a, b, c;
    run(7, {0, 0, 30}, a);
    run(7, {0, 0, 30}, b);
    run(8, {0, 0, 30}, c);
    EXPECT_EQ(a, b);  // the engine's seeded Random decides the swings
    EXPECT_NE(a, c);
    float widest = 0;
    for (const Vec3& e : a) {
        EXPECT_EQ(e.x, 0.f);
        EXPECT_EQ(e.y, 0.f);
        const float off = std::fabs(Mathf::DeltaAngle(30, e.z));
        EXPECT_LE(off, 30.f + 1e-3f);
        widest = std::max(widest, off);
    }
    EXPECT_GT(widest, 10.f);
    EXPECT_EQ(a.back(), Vec3(0, 0, 30));  // exactly the start rotation at the end
}

TEST(TweenSystemTest, EachWorldHasItsOwnTweens) {
    std::vector<float> values(2, 0.f);
    {
        World a;
        GameObject* ga = a.CreateGameObject("A");
        World b;
        GameObject* gb = b.CreateGameObject("B");
        Tweens::Move(ga->transform(), {1, 0, 0}, 1.f);
        Tweens::Move(gb->transform(), {1, 0, 0}, 1.f);
        Tweens::To([&] { return values[0]; }, [&](float v) { values[0] = v; }, 1.f, 1.f, gb);
        EXPECT_EQ(Tweens::ActiveCount(), 2);  // the current world: b
        for (int i = 0; i < 30; ++i) b.Tick(kFrame);
        EXPECT_EQ(ga->transform().position().x, 0.f);
        EXPECT_GT(gb->transform().position().x, 0.f);
        a.makeCurrent();
        EXPECT_EQ(Tweens::ActiveCount(), 1);
        // Worlds go away with their tweens still running.
    }
    World c;
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    Tweens::To([&] { return values[1]; }, [&](float v) { values[1] = v; }, 1.f, 0.5f);
    for (int i = 0; i < 30; ++i) c.Tick(kFrame);
    EXPECT_EQ(values[1], 1.f);
}

TEST_F(TweenTest, FaultsAreLoggedAndPlayGoesOn) {
    LogCapture log;
    int after = 0;
    Tween throwing = Tweens::Move(t, {1, 0, 0}, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
    Tween next = Tweens::Scale(t, 2.f, 0.1f).OnComplete([&] { ++after; });
    Tween badGetter = Tweens::To([]() -> float { throw std::runtime_error("no value"); }, [](float) {}, 1.f, 1.f);
    Frames(10);
    EXPECT_TRUE(log.ContainsError("boom"));
    EXPECT_TRUE(log.ContainsError("no value"));
    EXPECT_FALSE(badGetter.IsActive());
    EXPECT_EQ(after, 1);
    EXPECT_EQ(t.position().x, 1.f);

    EXPECT_FALSE(Tweens::To(std::function<float()>{}, [](float) {}, 1.f, 1.f).IsActive());
    EXPECT_TRUE(log.ContainsError("needs both a getter and a setter"));
    Tweens::Move(t, {0, 0, 0}, -1.f);
    EXPECT_TRUE(log.ContainsError("duration must be a finite number >= 0"));
    EXPECT_EQ(t.position().x, 0.f);  // taken as zero length: written at once
}

}  // namespace
