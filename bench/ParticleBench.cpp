// Particles: one frame of simulation for systems holding a steady number of
// live particles (rate x lifetime), and building their quads for drawing.
// Target: 1,000 live particles simulated and drawn well under 1 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/render/DrawList.h"
#include "engine/render/ParticleSystem.h"

namespace {

// A looping system at a steady `live` particles: gravity, a colour and a size
// curve, so every per-particle path is taken.
eng::ParticleSystem* SteadySystem(eng::World& world, int live) {
    eng::GameObject* go = world.CreateGameObject("Effect");
    go->SetActive(false);
    auto* ps = go->AddComponent<eng::ParticleSystem>();
    ps->main.startLifetime = 1;
    ps->main.startSpeed = {1, 3};
    ps->main.gravityModifier = 0.5f;
    ps->main.maxParticles = live * 2;
    ps->emission.rateOverTime = static_cast<float>(live);
    ps->shape.shape = eng::ParticleShapeType::Circle;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.keys = {{0, eng::Color::white()}, {1, eng::Color{1, 1, 1, 0}}};
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.keys = {{0, 1}, {1, 0}};
    go->SetActive(true);
    for (int i = 0; i < 90; ++i) world.Tick(1.0 / 60.0);  // past one lifetime: steady state
    return ps;
}

void BM_ParticleFrame(benchmark::State& state) {
    eng::Random::InitState(7);
    eng::World world;
    auto* ps = SteadySystem(world, static_cast<int>(state.range(0)));
    for (auto _ : state) world.Tick(1.0 / 60.0);
    state.counters["live"] = ps->particleCount();
}
BENCHMARK(BM_ParticleFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ParticleDraw(benchmark::State& state) {
    eng::Random::InitState(7);
    eng::World world;
    auto* ps = SteadySystem(world, static_cast<int>(state.range(0)));
    eng::DrawList list;
    for (auto _ : state) {
        list.Clear();
        ps->Draw(list);
        benchmark::DoNotOptimize(list.vertices().data());
    }
    state.counters["quads"] = static_cast<double>(list.vertices().size() / 4);
}
BENCHMARK(BM_ParticleDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
