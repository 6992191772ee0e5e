// The particle emitter: emission by bursts and rate, lifetimes, one-shot and
// looping cycles, time scale 0, play on enable / clear on disable, children,
// simulation space, what it draws, and its scene data.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneLoader.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace {

// Drives particle systems in a test world and compares their counts, ages, positions and drawn
// vertices with values worked out by hand. Make builds a system on an inactive object, applies the
// test's settings and activates it; Frames or world.Tick then moves time on, and the particles are
// read directly or through a DrawList. Make's defaults switch off speed and rate, so a test sees
// the emission it asks for. Systems made in one test share a world, so each step also advances the
// earlier ones that are still there.
constexpr double kFrame = testkit::kFrameSeconds;

class ParticleTest : public testkit::WorldTest {
protected:
    // With a fixed seed, ranged lifetimes, speeds and start points repeat from run to run, which
    // keeps the checks on random spread stable.
    void SetUp() override { Random::InitState(1234); }

    // A system configured while its object is inactive, then activated (so
    // play on enable sees the configuration, as with scene data).
    ParticleSystem* Make(const std::function<void(ParticleSystem&)>& setup, Transform* parent = nullptr) {
        GameObject* go = world.CreateGameObject("Effect", parent);
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        // A life of 100 s outlasts every run here, so unless a test shortens it the particle count
        // equals the number emitted so far.
        ps->main.startLifetime = 100;
        ps->main.startSpeed = 0;
        ps->emission.rateOverTime = 0;
        // Runs after the defaults, so a test can override them, and before activation, which is
        // when play on enable starts the cycle.
        setup(*ps);
        go->SetActive(true);
        return ps;
    }
    void Frames(int n) { Step(n); }
};

// The interval separates repeated cycles, so it matters only when cycles is above 1: Burst(0, 5,
// 3, 0.1f) fires 5 particles at 0, 0.1 and 0.2 s.
ParticleBurst Burst(float time, int count, int cycles = 1, float interval = 0.01f) {
    ParticleBurst b;
    b.time = time;
    b.count = count;
    b.cycles = cycles;
    b.interval = interval;
    return b;
}

// Averages the four corners of one quad, which holds whatever its size. Quad n uses vertices 4n to
// 4n + 3, so the list must hold at least 4(n + 1) vertices.
Vec2 QuadCentre(const DrawList& list, std::size_t quad) {
    Vec2 c;
    for (std::size_t k = 0; k < 4; ++k) c += list.vertices()[quad * 4 + k].position;
    return c * 0.25f;
}

}  // namespace

TEST_F(ParticleTest, BurstsFireAtTheirTimesAndCycles) {
    struct Case {
        const char* what;
        std::vector<ParticleBurst> bursts;
        std::vector<std::pair<int, int>> framesAndCounts;  // after n frames in total, count
    };
    // Frames are 1/60 s and the checks sit beside a burst time, not on it: a burst at 0.5 s falls
    // on frame 30, so frames 29 and 31 are read. For three cycles, frame 7 is 0.117 s (two fired,
    // 10) and frame 13 is 0.217 s (three fired, 15); frame 60 shows that no fourth one follows.
    const std::vector<Case> cases = {
        {"at the start", {Burst(0, 30)}, {{1, 30}, {30, 30}}},
        {"later", {Burst(0.5f, 12)}, {{29, 0}, {31, 12}}},
        {"three cycles", {Burst(0, 5, 3, 0.1f)}, {{1, 5}, {7, 10}, {13, 15}, {60, 15}}},
        {"two bursts", {Burst(0, 4), Burst(0.25f, 6)}, {{1, 4}, {16, 10}}},
        {"past the duration never", {Burst(2.5f, 9)}, {{200, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* ps = Make([&](ParticleSystem& p) {
            p.main.duration = 2;
            p.main.loop = false;
            p.emission.bursts = c.bursts;
        });
        int done = 0;
        for (auto [frames, count] : c.framesAndCounts) {
            // The table holds running totals, so only the difference is stepped: totals 1, 7, 13
            // become steps of 1, 6 and 6.
            Frames(frames - done);
            done = frames;
            EXPECT_EQ(ps->particleCount(), count) << "after " << frames << " frames";
        }
        // Removed at once, so the next case does not go on stepping this system as well.
        world.DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(ParticleTest, RateEmitsItsCountPerSecondAtAnyFrameLength) {
    auto* ps = Make([](ParticleSystem& p) { p.emission.rateOverTime = 10; });
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 10);
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 20);

    // A long frame emits the same number, spread over the frame: the earlier
    // ones have aged (and moved) further.
    auto* slow = Make([](ParticleSystem& p) {
        p.emission.rateOverTime = 30;
        p.main.startSpeed = 1;
        p.shape.enabled = false;
    });
    // At 30 per second, 0.3 s gives 9 particles, born at 1/30, 2/30 and so on up to 0.3 s. The
    // first has therefore aged 0.267 s by the end of the tick and the ninth not at all.
    world.Tick(0.3);
    ASSERT_EQ(slow->particleCount(), 9);
    EXPECT_NEAR(slow->particles()[0].age, 0.3f - 1.f / 30, 1e-4);
    EXPECT_NEAR(slow->particles()[8].age, 0.0f, 1e-4);
    // With speed 1 and the shape off, a particle rises one unit per second, so its height equals
    // its age. A particle placed at the emitter without its share of the frame would fail here.
    EXPECT_NEAR(slow->particles()[0].position.y, slow->particles()[0].age, 1e-4);
}

TEST_F(ParticleTest, ParticlesDieAtTheEndOfTheirLifetime) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.startLifetime = 0.5f;
        p.main.duration = 1;
        p.main.loop = false;
        p.emission.bursts = {Burst(0, 10)};
    });
    // Frame 30 would land on the lifetime of 0.5 s itself, where rounding decides the outcome, so
    // the checks fall on frames 29 and 31.
    Frames(29);  // 0.483 s
    EXPECT_EQ(ps->particleCount(), 10);
    Frames(2);  // 0.517 s
    EXPECT_EQ(ps->particleCount(), 0);

    // Random lifetimes in a range: they go one by one, all by the longest.
    auto* ranged = Make([](ParticleSystem& p) {
        p.main.startLifetime = {0.2f, 1.0f};
        // A 5 s duration keeps a second cycle, with another 50 particles, out of the 71 frames
        // that follow.
        p.main.duration = 5;
        p.emission.bursts = {Burst(0, 50)};
    });
    world.Tick(kFrame);
    int last = ranged->particleCount();
    EXPECT_EQ(last, 50);
    bool sawPartial = false;
    // Together with the tick above this makes 71 frames, or 1.18 s, which is past the longest
    // possible lifetime of 1 s.
    for (int i = 0; i < 70; ++i) {
        world.Tick(kFrame);
        EXPECT_LE(ranged->particleCount(), last);
        last = ranged->particleCount();
        // Some count strictly between 0 and 50 must appear. If every particle had drawn the same
        // lifetime, the count would drop from 50 to 0 in one frame.
        sawPartial = sawPartial || (last > 0 && last < 50);
    }
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(ranged->particleCount(), 0);
}

TEST_F(ParticleTest, OneShotEndsAfterItsDurationAndLoopingStartsOver) {
    auto* once = Make([](ParticleSystem& p) {
        p.main.duration = 1;
        p.main.loop = false;
        p.main.startLifetime = 0.5f;
        p.emission.rateOverTime = 10;
    });
    EXPECT_TRUE(once->isPlaying());
    // Frame 61 is just past the 1 s duration. A particle born near its end lives until about 1.5
    // s, and 61 + 31 = 92 frames reach 1.53 s, so the second group of checks finds the system
    // empty.
    Frames(61);
    EXPECT_FALSE(once->isEmitting());
    EXPECT_TRUE(once->isPlaying());  // its last particles still live
    EXPECT_TRUE(once->IsAlive());
    Frames(31);
    EXPECT_EQ(once->particleCount(), 0);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(once->isStopped());
    EXPECT_FALSE(once->IsAlive());
    // Play starts a new cycle.
    once->Play();
    Frames(30);
    // Half a second at 10 per second gives 5. The first of them, born at 0.1 s, lives until 0.6 s,
    // so none has died yet.
    EXPECT_EQ(once->particleCount(), 5);

    auto* looping = Make([](ParticleSystem& p) {
        p.main.duration = 0.5f;
        p.main.loop = true;
        p.emission.bursts = {Burst(0, 3)};
    });
    // Frame 91 is 1.517 s, so four bursts of 3 have fired and, with Make's long lifetime, all 12
    // particles remain. time() counts within the current cycle, which leaves 0.017 s after the
    // three full cycles are taken off.
    Frames(91);  // cycles start at 0, 0.5, 1.0 and 1.5 s
    EXPECT_EQ(looping->particleCount(), 12);
    EXPECT_TRUE(looping->isEmitting());
    EXPECT_NEAR(looping->time(), 91 * kFrame - 1.5, 1e-3);
}

TEST_F(ParticleTest, NothingHappensAtTimeScaleZero) {
    auto* ps = Make([](ParticleSystem& p) {
        p.emission.rateOverTime = 20;
        p.main.startSpeed = 2;
        p.main.gravityModifier = 1;
    });
    Frames(30);
    const int count = ps->particleCount();
    ASSERT_GT(count, 0);
    const Vec3 first = ps->particles()[0].position;
    // The time scale is global and not tied to this world, so it has to go back to 1 for the last
    // step here and for the tests that follow.
    Time::setTimeScale(0);
    Frames(60);
    EXPECT_EQ(ps->particleCount(), count);
    EXPECT_EQ(ps->particles()[0].position, first);
    Time::setTimeScale(1);
    Frames(1);
    // Moving again without a new Play shows that the system was held still and not stopped.
    EXPECT_NE(ps->particles()[0].position, first);
}

TEST_F(ParticleTest, GravityAndStartSpeedMoveParticlesExactly) {
    auto* ps = Make([](ParticleSystem& p) {
        p.shape.enabled = false;  // from the origin, straight up
        p.main.startSpeed = 3;
        p.main.gravityModifier = 0.5f;
        p.main.duration = 5;
        p.emission.bursts = {Burst(0, 1)};
    });
    Frames(60);
    ASSERT_EQ(ps->particleCount(), 1);
    // At t = 1 the formula below gives 3 - 0.5 * 9.81 * 0.5 = 0.5475. Adding up velocity frame by
    // frame would be off by about 0.04 at this frame length, far more than the tolerance, so the
    // position must come from the exact motion.
    const float t = ps->particles()[0].age;
    EXPECT_NEAR(t, 1.0f, 1e-4);
    // y = v t - g t^2 / 2 whatever the frame length.
    EXPECT_NEAR(ps->particles()[0].position.y, 3 * t - 0.5f * 9.81f * 0.5f * t * t, 1e-3);
    EXPECT_NEAR(ps->particles()[0].position.x, 0, 1e-6);
}

TEST_F(ParticleTest, PlaysOnEnableAndStopsAndClearsWhenDisabled) {
    // 60 per second is one particle per frame, so throughout this test the count equals the frames
    // played since the last start.
    auto* ps = Make([](ParticleSystem& p) { p.emission.rateOverTime = 60; });
    Frames(10);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 10);

    ps->gameObject().SetActive(false);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->gameObject().SetActive(true);  // play on enable again, from the start
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FLOAT_EQ(ps->time(), 0);
    Frames(5);
    EXPECT_EQ(ps->particleCount(), 5);

    // Disabling the component alone has the same effect as deactivating its object: the particles
    // go at once, without waiting for a frame.
    ps->setEnabled(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    Frames(5);
    EXPECT_EQ(ps->particleCount(), 0);

    auto* manual = Make([](ParticleSystem& p) {
        p.main.playOnAwake = false;
        p.emission.rateOverTime = 60;
    });
    Frames(5);
    EXPECT_FALSE(manual->isPlaying());
    EXPECT_EQ(manual->particleCount(), 0);
    manual->Play();
    Frames(5);
    EXPECT_EQ(manual->particleCount(), 5);
    // Playing an inactive system does nothing.
    manual->gameObject().SetActive(false);
    manual->Play();
    EXPECT_FALSE(manual->isPlaying());
}

TEST_F(ParticleTest, StopKeepsOrClearsParticlesAndReachesChildren) {
    auto* parent = Make([](ParticleSystem& p) { p.emission.rateOverTime = 60; });
    auto* child = Make(
        [](ParticleSystem& p) {
            p.main.playOnAwake = false;
            p.emission.rateOverTime = 60;
        },
        &parent->transform());
    Frames(3);
    EXPECT_EQ(child->particleCount(), 0);
    // This Stop keeps the parent's 3 particles, so 6 more frames bring it to 9. The child begins
    // only with the parent's Play and has 6.
    parent->Stop();
    parent->Play();  // with children: the child starts too
    Frames(6);
    EXPECT_EQ(child->particleCount(), 6);
    EXPECT_EQ(parent->particleCount(), 9);

    parent->Stop();  // emission ends, the particles stay
    Frames(6);
    // After an explicit Stop, isPlaying is false although 9 particles still live. That differs
    // from a one-shot that runs out by itself, which counts as playing until its last particle
    // dies.
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    EXPECT_EQ(parent->particleCount(), 9);
    EXPECT_EQ(child->particleCount(), 6);

    // Passing false leaves the children out, both here and in IsAlive: the parent is empty while
    // the child still holds its 6 particles.
    parent->Clear(false);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_FALSE(parent->IsAlive(false));
    EXPECT_TRUE(parent->IsAlive(true));  // the child's particles live
    // The same call with true reaches the child, which had already stopped emitting, and removes
    // what it still held.
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(child->particleCount(), 0);
    EXPECT_FALSE(parent->IsAlive(true));

    // Emit works whether playing or not.
    parent->Emit(4);
    EXPECT_EQ(parent->particleCount(), 4);
}

TEST_F(ParticleTest, LocalParticlesFollowTheEmitterWorldOnesStayBehind) {
    for (ParticleSimulationSpace space : {ParticleSimulationSpace::Local, ParticleSimulationSpace::World}) {
        SCOPED_TRACE(space == ParticleSimulationSpace::Local ? "local" : "world");
        auto* ps = Make([&](ParticleSystem& p) {
            p.main.simulationSpace = space;
            p.shape.enabled = false;
            p.main.duration = 5;
            p.emission.bursts = {Burst(0, 1)};
        });
        // The particle is born at x = 2 in the single frame that follows. The emitter then moves
        // to x = 5 and is drawn without another step, so only the simulation space decides where
        // the quad appears: 5 for local, 2 for world.
        ps->transform().setPosition({2, 1, 0});
        Frames(1);
        ps->transform().setPosition({5, 1, 0});
        DrawList list;
        ps->Draw(list);
        ASSERT_EQ(list.vertices().size(), 4u);
        const float expectX = space == ParticleSimulationSpace::Local ? 5.f : 2.f;
        EXPECT_NEAR(QuadCentre(list, 0).x, expectX, 1e-4);
        // The bounds must follow the same rule as the vertices, or they would lie 3 units away
        // from what is drawn.
        EXPECT_NEAR(ps->bounds().center.x, expectX, 1e-4);
        world.DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(ParticleTest, DrawsEachParticleWithItsSpriteColourAndSizeOverLife) {
    auto tex = std::make_shared<Texture2D>(64, 64);
    auto dot = Sprite::Create(tex, {0, 0, 32, 16});
    auto* ps = Make([&](ParticleSystem& p) {
        p.sprite = dot;
        p.blendMode = ParticleBlendMode::Additive;
        p.shape.enabled = false;
        p.main.startLifetime = 1;
        p.main.startSize = 2;
        p.main.startColor = Color{1, 0.5f, 0, 1};
        p.main.duration = 5;
        p.emission.bursts = {Burst(0, 1)};
        p.colorOverLifetime.enabled = true;
        p.colorOverLifetime.keys = {{0, Color{1, 1, 1, 1}}, {1, Color{1, 1, 1, 0}}};
        p.sizeOverLifetime.enabled = true;
        p.sizeOverLifetime.keys = {{0, 1}, {0.5f, 0.5f}, {1, 0}};
    });
    ps->transform().setPosition({1, 2, 0});
    // At 0.25 s the size curve is halfway from 1 to 0.5, so 0.75. Times the start size of 2 this
    // gives a quad 1.5 wide and, for the 32 by 16 sprite, 0.75 high.
    Frames(15);  // a quarter of its life
    DrawList list;
    ps->Draw(list);
    ASSERT_EQ(list.batches().size(), 1u);
    EXPECT_EQ(list.batches()[0].texture, tex);
    EXPECT_EQ(list.batches()[0].blend, BlendMode::Additive);
    ASSERT_EQ(list.vertices().size(), 4u);
    // Vertices 0 and 2 are opposite corners, the lower left and the upper right, so their
    // difference gives the signed width and height.
    const auto& v = list.vertices();
    const float age = ps->particles()[0].age;  // 0.25 s
    const float size = 2 * (1 - age);           // 1 -> 0.5 over the first half
    // The sprite's 2:1 shape: the longer side is the particle's size.
    EXPECT_NEAR(v[2].position.x - v[0].position.x, size, 1e-3);
    EXPECT_NEAR(v[2].position.y - v[0].position.y, size / 2, 1e-3);
    EXPECT_NEAR(QuadCentre(list, 0).x, 1, 1e-4);
    EXPECT_NEAR(QuadCentre(list, 0).y, 2, 1e-4);
    const Vec4 uv = dot->uv();
    EXPECT_FLOAT_EQ(v[0].uv.x, uv.x);
    EXPECT_FLOAT_EQ(v[2].uv.y, uv.w);
    // The colour over life multiplies the start colour. Its keys are white with alpha falling from
    // 1 to 0, so red, green and blue stay as they were and alpha is 0.75 here.
    EXPECT_EQ(v[0].color, Color32::From(Color{1, 0.5f, 0, 1 - age}));

    // In the world's draw order like any renderer.
    auto sorted = RenderSystem::SortedRenderers(world);
    EXPECT_NE(std::find(sorted.begin(), sorted.end(), ps), sorted.end());
}

TEST_F(ParticleTest, EmissionShapesPlaceAndAimParticles) {
    auto* circle = Make([](ParticleSystem& p) {
        p.shape.shape = ParticleShapeType::Circle;
        p.shape.radius = 2;
        p.shape.emitFromEdge = true;
        p.shape.arc = 90;
        p.main.startSpeed = {1, 3};
        p.main.duration = 5;
        p.emission.bursts = {Burst(0, 40)};
    });
    auto* cone = Make([](ParticleSystem& p) {
        p.shape.shape = ParticleShapeType::Cone;
        p.shape.radius = 0.5f;
        p.shape.angle = 30;
        p.main.startSpeed = 1;
        p.main.duration = 5;
        p.emission.bursts = {Burst(0, 40)};
    });
    Frames(1);
    ASSERT_EQ(circle->particleCount(), 40);
    // Both start values lie outside the range 1 to 3, so the first particle replaces them.
    float minSpeed = 10, maxSpeed = 0;
    for (const auto& p : circle->particles()) {
        // Taking velocity times age off the position undoes the movement since birth. After one
        // frame that is up to 3 / 60 = 0.05 units, well above the tolerance of the radius check.
        const Vec2 at = p.position.xy() - p.velocity.xy() * p.age;  // where it started
        EXPECT_NEAR(at.magnitude(), 2, 1e-3);
        EXPECT_GE(at.x, -1e-3);  // the first quarter of the circle
        EXPECT_GE(at.y, -1e-3);
        EXPECT_NEAR(Vec2::Angle(at, p.velocity.xy()), 0, 0.1f);  // outwards
        minSpeed = std::min(minSpeed, p.velocity.magnitude());
        maxSpeed = std::max(maxSpeed, p.velocity.magnitude());
    }
    EXPECT_GE(minSpeed, 1 - 1e-4);
    EXPECT_LE(maxSpeed, 3 + 1e-4);
    EXPECT_GT(maxSpeed - minSpeed, 1);  // a range, not one value
    // The angle is measured to either side of straight up. The start point, found by taking the
    // movement off again, must lie within the radius of 0.5 from the centre.
    for (const auto& p : cone->particles()) {
        EXPECT_LE(Vec2::Angle(Vec2::up(), p.velocity.xy()), 30.01f);
        EXPECT_LE(std::fabs(p.position.x - p.velocity.x * p.age), 0.5f + 1e-3);
    }
}

TEST_F(ParticleTest, SceneDataSetsEveryModuleAndTheValidatorNamesBadFields) {
    const char* scene = R"({"objects": [{"name": "Stars", "components": [{"type": "ParticleSystem", "fields": {
        "sortingOrder": 20,
        "main": {"duration": 1.5, "loop": false, "startLifetime": [0.4, 0.8], "startSpeed": 4,
                 "startColor": ["#FFCC00", "#FF6600"], "gravityModifier": 0.3, "simulationSpace": "World"},
        "emission": {"rateOverTime": 0, "bursts": [{"time": 0, "count": 25}]},
        "shape": {"shape": "Circle", "radius": 0.2},
        "sizeOverLifetime": {"enabled": true, "keys": [{"time": 0, "value": 1}, {"time": 1, "value": 0}]},
        "blendMode": "Additive"}}]}]})";
    auto loaded = SceneLoader::LoadText(scene, "scenes/stars.json", world, {});
    ASSERT_TRUE(loaded) << FormatErrors(loaded.errors);
    auto* ps = loaded.roots.at(0)->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->sortingOrder, 20);
    EXPECT_FLOAT_EQ(ps->main.duration, 1.5f);
    EXPECT_EQ(ps->main.startLifetime, (MinMaxFloat{0.4f, 0.8f}));
    EXPECT_EQ(ps->main.startSpeed, MinMaxFloat(4));
    // The second colour of the pair becomes max: its green 0x66 is 102 / 255 = 0.4. The first has
    // 0xCC, or 0.8, so each particle's green must lie between the two.
    EXPECT_FLOAT_EQ(ps->main.startColor.max.g, 0.4f);
    EXPECT_EQ(ps->main.simulationSpace, ParticleSimulationSpace::World);
    EXPECT_EQ(ps->shape.shape, ParticleShapeType::Circle);
    EXPECT_EQ(ps->blendMode, ParticleBlendMode::Additive);
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].count, 25);
    world.Tick(kFrame);
    EXPECT_EQ(ps->particleCount(), 25);  // played on load
    for (const auto& p : ps->particles()) {
        EXPECT_GE(p.startColor.g, 0.4f - 1e-6);
        EXPECT_LE(p.startColor.g, 0.8f + 1e-6);
    }
    // A copy carries every module and plays on its own.
    GameObject* copy = world.Instantiate(*loaded.roots[0]);
    auto* cps = copy->GetComponent<ParticleSystem>();
    EXPECT_EQ(cps->main.startLifetime, ps->main.startLifetime);
    EXPECT_EQ(cps->main.startColor, ps->main.startColor);
    ASSERT_EQ(cps->sizeOverLifetime.keys.size(), 2u);
    world.Tick(kFrame);
    EXPECT_EQ(cps->particleCount(), 25);

    struct Case {
        const char* fields;
        const char* expected;
    };
    // Each case is a fragment of the component's fields and a piece of the expected message. The
    // piece is searched for, not compared whole, so a message may say more, but the path to the
    // bad field, with its list index, has to match.
    const Case cases[] = {
        {R"("main": {"startSpeed": "fast"})", "field 'main.startSpeed': expected a number or [min, max]"},
        {R"("main": {"startColor": ["#FFCC00", "orange"]})", "field 'main.startColor': in a colour range"},
        {R"("main": {"duration": 0})", "field 'main.duration': must be at least 0.01 (is 0)"},
        {R"("emission": {"bursts": [{"count": 5, "cycles": 0}]})", "field 'emission.bursts[0].cycles': must be at least 1"},
        {R"("colorOverLifetime": {"keys": [{"time": 0.5}, {"time": 0.2}]})", "'colorOverLifetime.keys[1].time': keys must be in time order"},
        {R"("shape": {"shape": "Star"})", "field 'shape.shape'"},
        {R"("shape": {"arc": 400})", "field 'shape.arc': must be in (0, 360] (is 400)"},
        {R"("shape": {"arc": 0})", "field 'shape.arc'"},
        {R"("sizeOverLifetime": {"keys": [{"time": 1.5}]})", "field 'sizeOverLifetime.keys[0].time'"},
    };
    // The hooks are asked for explicitly here, while the load above passes default options.
    SceneLoadOptions validate;
    validate.runValidateHooks = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string text = std::string(R"({"objects": [{"name": "Bad", "components": [{"type": "ParticleSystem", "fields": {)") +
                                 c.fields + "}}]}]}";
        auto r = SceneLoader::LoadText(text, "scenes/bad.json", world, validate);
        // The load must fail before its errors are worth reading; the checks below also want the
        // scene's path, so that a message points to the file.
        ASSERT_FALSE(r);
        const std::string errs = FormatErrors(r.errors);
        EXPECT_NE(errs.find("scenes/bad.json"), std::string::npos) << errs;
        EXPECT_NE(errs.find(c.expected), std::string::npos) << errs;
    }
}

TEST_F(ParticleTest, MaxParticlesCapsEmissionAndOutOfRangeValuesAreClamped) {
    // Set from code, so never validated: huge counts stop at the cap at once.
    auto* flood = Make([](ParticleSystem& p) {
        p.main.maxParticles = 50;
        p.emission.rateOverTime = 1e9f;
        // The rate alone asks for about 16.7 million particles in one frame, and the burst count
        // is close to the largest int. Emission has to stop at the cap of 50 without looping
        // through the requests or overflowing a sum.
        p.emission.bursts = {Burst(0, 2000000000)};
    });
    Frames(1);
    EXPECT_EQ(flood->particleCount(), 50);
    flood->Emit(10);
    EXPECT_EQ(flood->particleCount(), 50);

    // A zero duration, a negative lifetime and a negative rate emit nothing
    // and stop nothing from working.
    auto* odd = Make([](ParticleSystem& p) {
        p.main.duration = 0;
        p.main.startLifetime = -1;
        p.emission.rateOverTime = -5;
        // The burst is odd as well, with -2 cycles and an interval of -1 s. A loop that divided by
        // the duration or counted on the interval growing could hang here; 30 frames must pass
        // normally.
        p.emission.bursts = {Burst(0, 3, -2, -1)};
    });
    Frames(30);
    EXPECT_EQ(odd->particleCount(), 0);
    EXPECT_TRUE(odd->isEmitting());
}
