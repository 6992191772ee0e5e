// Routine scheduler cost: one frame's ResumeDue over 10,000 live routines
// (waiting on game seconds that are not over yet, or resumed every frame),
// and starting 10,000 routines.
#include <benchmark/benchmark.h>

#include "engine/core/Scheduler.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

constexpr int kRoutines = 10000;

class BenchHost : public MonoBehaviour {
    ENG_CLASS(BenchHost, MonoBehaviour)
public:
    // Shared by all routines of the host; counts the passes through their loops.
    long steps = 0;
    // Never returns: each resume makes one pass and suspends until the next frame, so the number
    // of live routines stays constant while timed.
    Routine EveryFrame() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
    Routine Sleep(float seconds) {
        for (;;) {
            ++steps;
            co_await WaitForSeconds{seconds};
        }
    }
};

// Advances the clock by one 1/60 s frame without running the rest of the frame.
void NextClockFrame(Clock& c) {
    c.frameCount++;
    c.time += 1.0 / 60.0;
    c.realtime += 1.0 / 60.0;
}

void BM_ResumeDue_WaitingOnGameSeconds(benchmark::State& state) {
    World w;
    auto* host = w.CreateGameObject("Host")->AddComponent<BenchHost>();
    // 1e9 seconds is about 6e10 frames of 1/60 s, so no routine comes due during the run and
    // ResumeDue is timed with nothing to resume.
    for (int i = 0; i < kRoutines; ++i) host->StartCoroutine(host->Sleep(1e9f));
    Clock& clock = w.clock();
    for (auto _ : state) {
        NextClockFrame(clock);
        w.routines().ResumeDue(clock);
    }
    state.SetItemsProcessed(state.iterations() * kRoutines);
    // Shows in the results whether the routines were still waiting at the end.
    state.counters["live"] = static_cast<double>(w.routines().liveCount());
}
BENCHMARK(BM_ResumeDue_WaitingOnGameSeconds);

void BM_ResumeDue_NextFrameAllResume(benchmark::State& state) {
    World w;
    auto* host = w.CreateGameObject("Host")->AddComponent<BenchHost>();
    for (int i = 0; i < kRoutines; ++i) host->StartCoroutine(host->EveryFrame());
    Clock& clock = w.clock();
    for (auto _ : state) {
        NextClockFrame(clock);
        w.routines().ResumeDue(clock);
    }
    benchmark::DoNotOptimize(host->steps);
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_ResumeDue_NextFrameAllResume);

void BM_Start10000(benchmark::State& state) {
    World w;
    auto* host = w.CreateGameObject("Host")->AddComponent<BenchHost>();
    for (auto _ : state) {
        for (int i = 0; i < kRoutines; ++i) host->StartCoroutine(host->Sleep(1));
        // Stopping is kept out of the timing but has to happen in each iteration, or the routines
        // would pile up by 10,000 every time.
        state.PauseTiming();
        host->StopAllCoroutines();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_Start10000);

}  // namespace

ENG_REFLECT(BenchHost) {}
