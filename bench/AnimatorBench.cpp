// 500 animators ticking: one frame of the world with every animator advancing
// its state, checking its transitions and writing its sampled pose.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"

namespace {

using namespace eng;

// Builds one clip curve and resolves its type and property names to a target up front. An unknown
// pair throws, so a misspelt name stops the benchmark instead of timing a curve that moves
// nothing.
ClipCurve Curve(const std::string& path, const std::string& type, const std::string& property, AnimationCurve c) {
    ClipCurve cv;
    cv.path = path;
    cv.typeName = type;
    cv.property = property;
    std::string err;
    if (!ResolveCurveProperty(type, property, cv.target, err)) throw std::runtime_error(err);
    cv.curve = std::move(c);
    return cv;
}

// A looping bob: the object moves and turns, its child fades.
std::shared_ptr<AnimatorController> MakeController() {
    auto clip = std::make_shared<AnimationClip>();
    clip->length = 1;
    clip->loop = true;
    // Goes from 0 out to 1 at half a second and back to 0 at the end, so x has no jump when the
    // clip loops.
    clip->curves.push_back(Curve("", "Transform", "localPosition.x", AnimationCurve({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}})));
    clip->curves.push_back(Curve("", "Transform", "localPosition.y", AnimationCurve::EaseInOut(0, 0, 1, 2)));
    clip->curves.push_back(Curve("", "Transform", "localEulerAngles.z", AnimationCurve::Linear(0, 0, 1, 90)));
    // The path has to match the name of the child that BM_Animators creates under each animated
    // object.
    clip->curves.push_back(Curve("Shadow", "SpriteRenderer", "color.a", AnimationCurve::Linear(0, 1, 1, 0)));
    auto c = std::make_shared<AnimatorController>();
    c->parameters.push_back({"Go", AnimatorStringToHash("Go"), AnimatorParameterType::Trigger});
    AnimatorState s;
    s.name = "Bob";
    s.fullPathHash = AnimatorStringToHash("Base Layer.Bob");
    s.shortNameHash = AnimatorStringToHash("Bob");
    s.clip = clip;
    AnimatorTransition t;  // checked every frame, never taken
    t.to = 0;
    // Refers to "Go", the parameter at index 0. Nothing here sets that trigger, so the condition
    // stays false and each animator remains in "Bob".
    t.conditions.push_back({0, AnimatorConditionMode::If, 0});
    s.transitions.push_back(t);
    c->states.push_back(std::move(s));
    return c;
}

// Runs n animators that share one controller, each on its own object with a sprite child, so 500
// animators mean 1,000 objects. The run with 0 gives the cost of an empty world to compare
// against.
void BM_Animators(benchmark::State& state) {
    World world;
    auto controller = MakeController();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        GameObject* go = world.CreateGameObject("Bobber");
        GameObject* shadow = world.CreateGameObject("Shadow", &go->transform());
        shadow->AddComponent<SpriteRenderer>();
        go->AddComponent<Animator>()->controller = controller;
    }
    // One untimed frame first, so that start-up work stays out of the measurement.
    world.Tick(1.0 / 60);
    for (auto _ : state) world.Tick(1.0 / 60);
    state.counters["animators"] = n;
}
BENCHMARK(BM_Animators)->Arg(0)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
