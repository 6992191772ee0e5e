// Tween cost: one world frame (World::Tick at 1/60 s) with 5,000 live tweens,
// against the same world without tweens, so the difference is the tween
// system's share. Tweens loop for ever (Yoyo) so every timed frame has all of
// them running. Also: making 5,000 tweens, and 1,000 sequences of 5 tweens.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/anim/Sequence.h"
#include "engine/anim/Tween.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

constexpr int kTweens = 5000;
constexpr double kFrame = 1.0 / 60.0;

std::vector<Transform*> MakeObjects(World& w, int n) {
    std::vector<Transform*> out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out.push_back(&w.CreateGameObject("T" + std::to_string(i))->transform());
    return out;
}

void PerTween(benchmark::State& state, int tweens) {
    state.counters["per_tween"] = benchmark::Counter(static_cast<double>(tweens),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

// The world of 5,000 objects alone: the baseline the tween figures include.
void BM_FrameWithoutTweens(benchmark::State& state) {
    World w;
    MakeObjects(w, kTweens);
    w.Tick(kFrame);
    for (auto _ : state) w.Tick(kFrame);
}
BENCHMARK(BM_FrameWithoutTweens)->Unit(benchmark::kMicrosecond);

// 5,000 world-position moves (the common case), each on its own object.
void BM_Frame5000Moves(benchmark::State& state) {
    World w;
    for (Transform* t : MakeObjects(w, kTweens))
        Tweens::Move(*t, {5, 3, 0}, 1.f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::InOutSine);
    w.Tick(kFrame);
    for (auto _ : state) w.Tick(kFrame);
    state.counters["live"] = Tweens::ActiveCount();
    PerTween(state, kTweens);
}
BENCHMARK(BM_Frame5000Moves)->Unit(benchmark::kMicrosecond);

// 5,000 mixed transform tweens: move, rotate (shortest way), scale, local move, rotate by.
void BM_Frame5000Mixed(benchmark::State& state) {
    World w;
    int i = 0;
    for (Transform* t : MakeObjects(w, kTweens)) {
        Tween tw;
        switch (i++ % 5) {
            case 0: tw = Tweens::Move(*t, {5, 3, 0}, 1.f); break;
            case 1: tw = Tweens::Rotate(*t, {0, 0, 90}, 1.f); break;
            case 2: tw = Tweens::Scale(*t, 2.f, 1.f); break;
            case 3: tw = Tweens::LocalMove(*t, {1, 1, 0}, 1.f); break;
            default: tw = Tweens::RotateBy(*t, {0, 0, 180}, 1.f); break;
        }
        tw.SetLoops(-1, LoopType::Yoyo);
    }
    w.Tick(kFrame);
    for (auto _ : state) w.Tick(kFrame);
    PerTween(state, kTweens);
}
BENCHMARK(BM_Frame5000Mixed)->Unit(benchmark::kMicrosecond);

// 5,000 float tweens through a getter and a setter: the system's own cost
// without transform writes.
void BM_Frame5000Floats(benchmark::State& state) {
    World w;
    std::vector<float> values(kTweens, 0.f);
    for (float& v : values)
        Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, 1.f, 1.f).SetLoops(-1, LoopType::Yoyo);
    w.Tick(kFrame);
    for (auto _ : state) w.Tick(kFrame);
    benchmark::DoNotOptimize(values.data());
    PerTween(state, kTweens);
}
BENCHMARK(BM_Frame5000Floats)->Unit(benchmark::kMicrosecond);

// 1,000 looping sequences of 5 tweens each (5,000 tweens in sequences).
void BM_Frame1000Sequences(benchmark::State& state) {
    World w;
    const auto ts = MakeObjects(w, kTweens / 5);
    for (Transform* t : ts) {
        Sequence s = Tweens::NewSequence();
        s.Append(Tweens::Move(*t, {1, 0, 0}, 0.2f))
            .Join(Tweens::Scale(*t, 1.5f, 0.2f))
            .Append(Tweens::Rotate(*t, {0, 0, 45}, 0.2f))
            .AppendInterval(0.1f)
            .Append(Tweens::Move(*t, {0, 0, 0}, 0.2f))
            .Join(Tweens::Scale(*t, 1.f, 0.2f))
            .SetLoops(-1, LoopType::Restart);
    }
    w.Tick(kFrame);
    for (auto _ : state) w.Tick(kFrame);
    PerTween(state, kTweens);
}
BENCHMARK(BM_Frame1000Sequences)->Unit(benchmark::kMicrosecond);

// Making 5,000 tweens (and retiring them again, untimed).
void BM_Create5000(benchmark::State& state) {
    World w;
    const auto ts = MakeObjects(w, kTweens);
    for (auto _ : state) {
        for (Transform* t : ts) Tweens::Move(*t, {1, 2, 0}, 0.5f);
        state.PauseTiming();
        Tweens::KillAll();
        w.Tick(kFrame);
        state.ResumeTiming();
    }
    PerTween(state, kTweens);
}
BENCHMARK(BM_Create5000)->Unit(benchmark::kMicrosecond);

}  // namespace
