// Instantiating and destroying a 300-object template (a level-sized tree:
// a root, 23 groups of 12 pieces, a script on every object with references
// into the tree). Target: under 1 ms per instantiate.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/World.h"
#include "engine/scene/SceneLoader.h"

namespace benchscene {

// The script on each object of the template. Its group and members fields hold references to other
// objects of the tree, so a copy has references to deal with as well as plain values.
class Piece : public eng::MonoBehaviour {
    ENG_CLASS(Piece, eng::MonoBehaviour)
public:
    float speed = 1;
    int index = 0;
    eng::Vec3 home;
    eng::Ref<eng::GameObject> group;
    std::vector<eng::Ref<eng::GameObject>> members;
    int awakened = 0;
    void Awake() override { ++awakened; }
};

}  // namespace benchscene

// The names registered here are the keys TemplateText writes under "fields", so a rename has to be
// made in both places.
ENG_REFLECT(benchscene::Piece) {
    using P = benchscene::Piece;
    r.field("speed", &P::speed).field("index", &P::index).field("home", &P::home);
    r.field("group", &P::group).field("members", &P::members);
}

namespace {

constexpr int kGroups = 23;
constexpr int kPiecesPerGroup = 12;  // 1 + 23 + 23 * 12 = 300 objects

// Writes the template as scene JSON. The root lists all groups in members, each group points back
// to the root and each piece points to its group. For example, piece 11 of group 2 has index 11,
// sits at x = 11 and refers to "g2", whose own position is y = 2.
std::string TemplateText() {
    std::string groups;
    std::string members;
    for (int g = 0; g < kGroups; ++g) {
        std::string pieces;
        for (int p = 0; p < kPiecesPerGroup; ++p) {
            if (p) pieces += ",";
            pieces += R"({"name": "Piece)" + std::to_string(p) + R"(", "transform": {"position": [)" + std::to_string(p) +
                      R"(, 0, 0], "rotation": [0, 0, 30]},
                "components": [{"type": "benchscene::Piece", "fields": {"index": )" + std::to_string(p) +
                      R"(, "group": {"ref": "g)" + std::to_string(g) + R"("}}}]})";
        }
        // Both lists need a comma before each entry but the first.
        if (g) {
            groups += ",";
            members += ",";
        }
        members += R"({"ref": "g)" + std::to_string(g) + R"("})";
        groups += R"({"name": "Group)" + std::to_string(g) + R"(", "id": "g)" + std::to_string(g) +
                  R"(", "transform": {"position": [0, )" + std::to_string(g) + R"(, 0]},
            "components": [{"type": "benchscene::Piece", "fields": {"group": {"ref": "root"}}}], "children": [)" + pieces + "]}";
    }
    // The root's references come before the groups that carry those ids in the text, so loading
    // has to cope with ids that are defined later.
    return R"({"objects": [{"name": "Level", "id": "root", "components": [{"type": "benchscene::Piece", "fields": {"members": [)" +
           members + R"(]}}], "children": [)" + groups + "]}]}";
}

// A world holding the loaded template, built before timing starts. tpl points into world, so it
// must not be used after the fixture is gone. A load error throws with the formatted messages.
struct Fixture {
    eng::World world;
    eng::GameObject* tpl = nullptr;
    Fixture() {
        eng::SceneLoadOptions o;
        o.isTemplate = true;
        auto r = eng::SceneLoader::LoadText(TemplateText(), "bench-level.json", world, o);
        if (!r.ok()) throw std::runtime_error(eng::FormatErrors(r.errors));
        tpl = r.roots.front();
    }
};

// Times Instantiate alone: the copy is removed while the clock is paused, so the world does not
// grow from one iteration to the next.
void BM_Instantiate300(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        eng::GameObject* copy = f.world.Instantiate(*f.tpl, eng::Vec3(1, 2, 0), eng::Quat::identity());
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        f.world.DestroyImmediate(copy);
        f.world.Tick(0);  // clears the Start queue and the update list, as every frame does
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(f.world.objectCount());
}
BENCHMARK(BM_Instantiate300)->Unit(benchmark::kMicrosecond);

// Times the full life of a copy. Destroy only marks it, so the Tick that frees it belongs inside
// the measurement, and the figure includes one whole frame of the world.
void BM_InstantiateAndDestroy300(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        eng::GameObject* copy = f.world.Instantiate(*f.tpl, eng::Vec3(1, 2, 0), eng::Quat::identity());
        f.world.Destroy(copy);
        f.world.Tick(1.0 / 60);  // freed at the end of the frame
    }
}
BENCHMARK(BM_InstantiateAndDestroy300)->Unit(benchmark::kMicrosecond);

// Times parsing and building the template from text. The text is made once beforehand, and each
// loaded tree is destroyed with the clock paused, so every load starts without the previous one.
void BM_LoadTemplate300(benchmark::State& state) {
    const std::string text = TemplateText();
    eng::World world;
    eng::SceneLoadOptions o;
    o.isTemplate = true;
    for (auto _ : state) {
        auto r = eng::SceneLoader::LoadText(text, "bench-level.json", world, o);
        state.PauseTiming();
        world.DestroyImmediate(r.roots.front());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadTemplate300)->Unit(benchmark::kMicrosecond);

}  // namespace
