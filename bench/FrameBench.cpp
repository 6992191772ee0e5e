// One frame of the world loop (World::Tick at 1/60 s) with idle behaviours:
// each object carries one MonoBehaviour whose Update, FixedUpdate and
// LateUpdate do nothing, so the figure is the engine's own per-frame cost.
// Target: 1,000 idle behaviours under 50 us a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/World.h"

namespace {

class IdleBehaviour : public eng::MonoBehaviour {
    ENG_CLASS(IdleBehaviour, eng::MonoBehaviour)
public:
    void Update() override {}
    void FixedUpdate() override {}
    void LateUpdate() override {}
};

ENG_REFLECT(IdleBehaviour) {}

// A world of `n` root objects, each with one started idle behaviour.
void BuildIdleWorld(eng::World& world, int n) {
    for (int i = 0; i < n; ++i) {
        eng::GameObject* go = world.CreateGameObject("Idle" + std::to_string(i));
        go->AddComponent<IdleBehaviour>();
    }
    world.Tick(1.0 / 60.0);  // runs every Start, so the timed frames are steady-state
}

void BM_IdleFrame(benchmark::State& state) {
    eng::World world;
    world.makeCurrent();
    BuildIdleWorld(world, static_cast<int>(state.range(0)));
    for (auto _ : state) world.Tick(1.0 / 60.0);
    if (state.range(0) > 0)
        state.counters["per_behaviour"] = benchmark::Counter(
            static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// 0: the frame's fixed cost (hooks, input sampling, schedulers, clock).
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same 1,000 behaviours as children of 10 parents (10 x 100): the
// hierarchy must not change the per-frame cost.
void BM_IdleFrameNested(benchmark::State& state) {
    eng::World world;
    world.makeCurrent();
    for (int p = 0; p < 10; ++p) {
        eng::GameObject* parent = world.CreateGameObject("Parent" + std::to_string(p));
        for (int i = 0; i < 100; ++i) {
            eng::GameObject* go = world.CreateGameObject("Idle" + std::to_string(i), &parent->transform());
            go->AddComponent<IdleBehaviour>();
        }
    }
    world.Tick(1.0 / 60.0);
    for (auto _ : state) world.Tick(1.0 / 60.0);
}
BENCHMARK(BM_IdleFrameNested)->Unit(benchmark::kMicrosecond);

}  // namespace
