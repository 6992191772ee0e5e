// The physics layer's cost on top of Box2D: a pile of 200 dynamic boxes
// falling into a walled pit, stepped through the engine (World::Tick at the
// fixed 0.02 s, so one physics step per frame with transform sync, write-back
// and contact bookkeeping) and the same bodies stepped by a bare b2World with
// the same shapes, mass, friction and iterations. Both run in every
// iteration, from a fresh scene over the same 300 steps (6 s: falling,
// piling up, coming to rest), and the benchmark reports their ratio.
// Target: ratio <= 1.3.
#include <benchmark/benchmark.h>

#include <box2d/box2d.h>

#include <chrono>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace eng;

namespace {

constexpr int kColumns = 20, kRows = 10;  // 200 bodies
constexpr int kSteps = 300;
constexpr float kStep = 0.02f;
constexpr float kSize = 0.5f;

Vec2 BodyPosition(int i) {
    const int col = i % kColumns, row = i / kColumns;
    // Every other row shifted, so the boxes tumble instead of stacking cleanly.
    return {-6.f + 0.65f * static_cast<float>(col) + (row % 2 ? 0.2f : 0.f), 1.5f + 0.65f * static_cast<float>(row)};
}

struct Wall {
    Vec2 centre, size;
};
constexpr Wall kWalls[] = {{{0, 0}, {20, 1}}, {{-8, 5}, {1, 10}}, {{8, 5}, {1, 10}}};

// Counts collision messages, so that every pair's messages are built and delivered.
class Listener : public MonoBehaviour {
    ENG_CLASS(Listener, MonoBehaviour)
public:
    int messages = 0;
    void OnCollisionEnter2D(const Collision2D&) override { ++messages; }
    void OnCollisionStay2D(const Collision2D&) override { ++messages; }
    void OnCollisionExit2D(const Collision2D&) override { ++messages; }
};

double EngineRun(bool scripts) {
    World world;
    world.makeCurrent();
    for (const Wall& w : kWalls) {
        GameObject* go = world.CreateGameObject("Wall");
        go->transform().setPosition(w.centre);
        go->AddComponent<BoxCollider2D>()->setSize(w.size);
    }
    for (int i = 0; i < kColumns * kRows; ++i) {
        GameObject* go = world.CreateGameObject("Box" + std::to_string(i));
        go->transform().setPosition(BodyPosition(i));
        go->AddComponent<BoxCollider2D>()->setSize({kSize, kSize});
        go->AddComponent<Rigidbody2D>();  // mass 1
        if (scripts) go->AddComponent<Listener>();
    }
    world.Tick(0);  // shapes built before the clock starts
    Physics2D::SyncTransforms();
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < kSteps; ++s) world.Tick(kStep);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

double Box2DRun() {
    b2World world(b2Vec2(Physics2D::gravity.x, Physics2D::gravity.y));
    for (const Wall& w : kWalls) {
        b2BodyDef def;
        def.position.Set(w.centre.x, w.centre.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(w.size.x / 2, w.size.y / 2);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = 0.4f;
        body->CreateFixture(&fd);
    }
    for (int i = 0; i < kColumns * kRows; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        const Vec2 p = BodyPosition(i);
        def.position.Set(p.x, p.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(kSize / 2, kSize / 2);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = 0.4f;
        fd.density = 1.f / (kSize * kSize);  // mass 1
        body->CreateFixture(&fd);
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int s = 0; s < kSteps; ++s) world.Step(kStep, 8, 3);
    const auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(t1 - t0).count();
}

// range(0) = 1: every box also has a script that hears its collision messages.
void BM_Physics200Bodies(benchmark::State& state) {
    double engine = 0, box2d = 0;
    for (auto _ : state) {
        engine += EngineRun(state.range(0) != 0);
        box2d += Box2DRun();
    }
    const double n = static_cast<double>(state.iterations()) * kSteps;
    state.counters["engine_us_per_step"] = engine / n * 1e6;
    state.counters["box2d_us_per_step"] = box2d / n * 1e6;
    state.counters["ratio"] = engine / box2d;
}
BENCHMARK(BM_Physics200Bodies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

ENG_REFLECT(Listener) {}
