// World pose upkeep: moving a parent marks its subtree dirty; reading a
// child's position recomputes the chain once.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"

using namespace eng;

// A root with `n` direct children: move the root, then read every child.
static void BM_MoveParentReadChildren(benchmark::State& state) {
    World w;
    Transform& root = w.CreateGameObject("Root")->transform();
    std::vector<Transform*> kids;
    for (int i = 0; i < state.range(0); ++i) {
        Transform& t = w.CreateGameObject("Child", &root)->transform();
        t.setLocalPosition({float(i), 0, 0});
        kids.push_back(&t);
    }
    float x = 0;
    for (auto _ : state) {
        root.setLocalPosition({x += 0.01f, 0, 0});
        float sum = 0;
        for (Transform* t : kids) sum += t->position().x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MoveParentReadChildren)->Arg(16)->Arg(256);

// A chain `n` deep: rotate the root, read the leaf's world rotation.
static void BM_DeepChainLeafRead(benchmark::State& state) {
    World w;
    Transform* t = &w.CreateGameObject("Root")->transform();
    Transform& root = *t;
    for (int i = 0; i < state.range(0); ++i) {
        t = &w.CreateGameObject("Link", t)->transform();
        t->setLocalEulerAngles({0, 0, 5});
    }
    float z = 0;
    for (auto _ : state) {
        root.setLocalEulerAngles({0, 0, z += 1});
        benchmark::DoNotOptimize(t->rotation());
    }
}
BENCHMARK(BM_DeepChainLeafRead)->Arg(8)->Arg(64);

// Euler read-back through the hint and through the quaternion.
static void BM_LocalEulerRead(benchmark::State& state) {
    World w;
    Transform& t = w.CreateGameObject("T")->transform();
    const bool viaQuaternion = state.range(0) != 0;
    float z = 0;
    for (auto _ : state) {
        z = z >= 359 ? 0 : z + 1;
        if (viaQuaternion) t.setLocalRotation(Quat::Euler(10, 20, z));
        else t.setLocalEulerAngles({10, 20, z});
        benchmark::DoNotOptimize(t.localEulerAngles());
    }
}
BENCHMARK(BM_LocalEulerRead)->Arg(0)->Arg(1);
