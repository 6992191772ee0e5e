// The per-world context of engine systems (store rules, teardown order, worlds
// side by side and re-created at the same address) and the scene-singleton
// policy.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/anim/Tween.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/TemplateCache.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

using namespace eng;

namespace {

// Exercises the typed value store that each World owns, the engine systems kept per world, the
// choice of the current world, and a static instance pointer guarded by claim and release.
// Destructors and OnDestroy write into a string vector, so teardown order is checked by comparing
// logs. Populate fills a world with components, and the tests then look up each system by world
// and ask the façades that take no world, which answer for whichever one is current. Anything a
// world's values or hooks hold by reference, such as logs and counters, is declared before that
// world so that it outlives it.
constexpr double kFrame = 1.0 / 60;

// --- the store -------------------------------------------------------------------

// Writes "~name" to the log when destroyed; one type per N.
struct Named {
    // A reference, written to by the destructor: the vector has to outlive the store holding the
    // value, so the tests declare it before the World.
    std::vector<std::string>& log;
    std::string name;
    Named(std::vector<std::string>& l, std::string n) : log(l), name(std::move(n)) {}
    ~Named() { log.push_back("~" + name); }
};
// Slots with different N are unrelated types with the same behaviour, which lets one log show the
// order in which several store entries die. The inherited constructor takes the log and the name
// that emplace passes on.
template <int N>
struct Slot : Named {
    using Named::Named;
};

// Has no default constructor, so get can only build it by handing over the world that owns the
// store.
struct NeedsWorld {
    World* world;
    explicit NeedsWorld(World& w) : world(&w) {}
};

// A system that hooks into the frame and removes its hook when it goes.
struct Hooked {
    World& world;
    int hook;
    // The counter is captured by reference and must outlive the hook. The id is kept because
    // RemoveHook needs it, and the destructor still uses the world, so the value must die while
    // its world can be called.
    Hooked(World& w, int& calls) : world(w), hook(w.AddHook(FramePhase::Render, [&calls] { ++calls; })) {}
    ~Hooked() { world.RemoveHook(hook); }
};

// Notes at OnDestroy whether the world's systems are still there.
class ContextWatcher : public MonoBehaviour {
    ENG_CLASS(ContextWatcher, MonoBehaviour)
public:
    // Must be set before the object is destroyed, as OnDestroy uses it without a check.
    std::vector<std::string>* log = nullptr;
    void OnDestroy() override {
        const bool sees = gameObject().world().context().find<Slot<1>>() != nullptr;
        log->push_back(sees ? "OnDestroy sees Slot1" : "OnDestroy without Slot1");
    }
};
ENG_REFLECT(ContextWatcher) {}

TEST(WorldContext, FindsGetsReplacesAndErasesOneValuePerType) {
    std::vector<std::string> log;
    World world;
    WorldContext& ctx = world.context();
    // On an empty store find returns null without creating anything, and erase reports that there
    // was nothing to remove.
    EXPECT_EQ(ctx.find<Slot<1>>(), nullptr);
    EXPECT_FALSE(ctx.erase<Slot<1>>());

    Slot<1>& a = ctx.emplace<Slot<1>>(log, "a");
    EXPECT_EQ(ctx.find<Slot<1>>(), &a);
    EXPECT_EQ(ctx.find<Slot<2>>(), nullptr) << "each type has its own slot";
    // The reference a dangles from here on, so the checks below go through find again.
    ctx.emplace<Slot<1>>(log, "b");  // replaces: the old one goes first
    EXPECT_EQ(log, (std::vector<std::string>{"~a"}));
    EXPECT_EQ(ctx.find<Slot<1>>()->name, "b");
    EXPECT_EQ(ctx.size(), 1u);

    // get makes a missing value, from the world when the type takes one.
    NeedsWorld& nw = ctx.get<NeedsWorld>();
    EXPECT_EQ(nw.world, &world);
    EXPECT_EQ(&ctx.get<NeedsWorld>(), &nw);

    // A shared handle keeps an erased value alive until it is let go.
    std::shared_ptr<Slot<1>> held = ctx.share<Slot<1>>();
    EXPECT_TRUE(ctx.erase<Slot<1>>());
    EXPECT_EQ(ctx.find<Slot<1>>(), nullptr);
    // Still only "~a": the store has let go of "b", but held owns it until the reset below writes
    // "~b".
    EXPECT_EQ(log.size(), 1u);
    held.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"~a", "~b"}));
}

// The inner block ends the world while the log and the counter are still alive to be read.
TEST(WorldContext, TeardownDestroysObjectsFirstThenValuesNewestFirstWithTheirHooks) {
    std::vector<std::string> log;
    int calls = 0;
    {
        World world;
        world.CreateGameObject("Watcher")->AddComponent<ContextWatcher>()->log = &log;
        world.context().emplace<Slot<1>>(log, "1");
        world.context().emplace<Slot<2>>(log, "2");
        world.context().emplace<Slot<3>>(log, "3");
        world.context().emplace<Hooked>(world, calls);
        world.Tick(kFrame);
        EXPECT_EQ(calls, 1);
        world.context().erase<Hooked>();
        world.Tick(kFrame);
        EXPECT_EQ(calls, 1) << "an erased system's hook no longer runs";
        // Erasing from the middle must leave the order of the others intact: 1 and 3 remain, so
        // the teardown below logs 3 before 1.
        world.context().erase<Slot<2>>();
        EXPECT_EQ(log, (std::vector<std::string>{"~2"}));
        log.clear();
    }
    // The watcher's line comes first and finds Slot1, so objects may still use their world's
    // systems in OnDestroy. "~2" is missing because that value was erased and the log cleared
    // earlier.
    EXPECT_EQ(log, (std::vector<std::string>{"OnDestroy sees Slot1", "~3", "~1"}));
}

// --- worlds side by side and re-created --------------------------------------------

class WorldSystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The asset root is shared by the whole process, so it is saved here and put back in
        // TearDown for the tests that follow.
        oldRoot_ = Assets::root();
        Assets::setRoot(PP_TEST_FIXTURES "/scenes");
    }
    void TearDown() override { Assets::setRoot(oldRoot_); }

    struct Populated {
        GameObject* body;
        GameObject* cupTemplate;
        int* overlayDraws;
    };
    // One of every per-world system: camera, physics, animator, audio, UI
    // canvas (event system), a tween, a cached template and an overlay pass.
    static Populated Populate(World& w, int& overlayDraws) {
        w.makeCurrent();
        GameObject* cam = w.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        GameObject* body = w.CreateGameObject("Body");
        body->AddComponent<BoxCollider2D>();
        body->AddComponent<Animator>();
        body->AddComponent<AudioSource>();
        w.CreateGameObject("Canvas", nullptr, &RectTransform::StaticType())->AddComponent<Canvas>();
        // Still running after the single frame ticked below, which is why each world later counts
        // one active tween.
        Tweens::Move(cam->transform(), {1, 0, -10}, 10);
        GameObject* cup = TemplateCache::Get(w, "levels/cup.json");
        // The pass keeps a reference to the caller's counter, which must therefore outlive the
        // world.
        RenderSystem::AddOverlayPass(w, 0, [&overlayDraws](DrawList&) { ++overlayDraws; });
        w.Tick(kFrame);
        return {body, cup, &overlayDraws};
    }
    // Returns how far the counter moved during one built frame, so it need not start at zero. The
    // counter may belong to another world's pass, which is how the tests show that a pass does not
    // leak between worlds.
    static int OverlayDrawsOf(const World& w, int& counter) {
        const int before = counter;
        DrawList masks, scene, overlay;
        RenderSystem::BuildFrame(w, masks, scene, overlay);
        return counter - before;
    }

private:
    std::string oldRoot_;
};

TEST_F(WorldSystemsTest, TwoWorldsSideBySideKeepSeparateSystems) {
    int drawsA = 0, drawsB = 0;
    World a;
    const Populated pa = Populate(a, drawsA);
    World b;
    const Populated pb = Populate(b, drawsB);

    ASSERT_NE(PhysicsSystem::Find(a), nullptr);
    EXPECT_NE(PhysicsSystem::Find(a), PhysicsSystem::Find(b));
    ASSERT_NE(AnimatorSystem::Of(a), nullptr);
    EXPECT_NE(AnimatorSystem::Of(a), AnimatorSystem::Of(b));
    ASSERT_NE(AudioSystem::Find(a), nullptr);
    EXPECT_NE(AudioSystem::Find(a), AudioSystem::Find(b));
    ASSERT_NE(EventSystem::For(a), nullptr);
    EXPECT_NE(EventSystem::For(a), EventSystem::For(b));
    for (World* w : {&a, &b}) {
        // Asserted because the next line reads element 0. A size of 2 would mean that the other
        // world's canvas had been registered here too.
        ASSERT_EQ(EventSystem::For(*w)->SortedCanvases().size(), 1u);
        EXPECT_EQ(&EventSystem::For(*w)->SortedCanvases()[0]->gameObject().world(), w);
    }
    ASSERT_NE(pa.cupTemplate, nullptr);
    ASSERT_NE(pb.cupTemplate, nullptr);
    EXPECT_EQ(&pa.cupTemplate->world(), &a);
    EXPECT_EQ(&pb.cupTemplate->world(), &b);
    // The second request returns the same object, so the template is kept per world and not loaded
    // again.
    EXPECT_EQ(TemplateCache::Get(a, "levels/cup.json"), pa.cupTemplate);

    // The façades answer for the current world only.
    for (World* w : {&a, &b}) {
        w->makeCurrent();
        ASSERT_NE(Camera::main(), nullptr);
        EXPECT_EQ(&Camera::main()->gameObject().world(), w);
        // Both worlds have a body at the same spot, so a hit alone proves little; the world owning
        // the collider tells which physics answered.
        Collider2D* hit = Physics2D::OverlapPoint({0, 0});
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(&hit->gameObject().world(), w);
        EXPECT_EQ(Tweens::ActiveCount(), 1);
    }
    EXPECT_EQ(OverlayDrawsOf(a, drawsA), 1);
    EXPECT_EQ(OverlayDrawsOf(b, drawsA), 0) << "a's overlay pass is not drawn in b's frame";

    // Ending b's physics leaves a's alone.
    b.Destroy(pb.body);
    // Destroy takes effect during the tick. The body carried the collider and the animator that
    // Populate added, and once it is gone both lookups return null.
    b.Tick(kFrame);
    EXPECT_EQ(PhysicsSystem::Find(b), nullptr);
    EXPECT_EQ(AnimatorSystem::Of(b), nullptr);
    ASSERT_NE(PhysicsSystem::Find(a), nullptr);
    // The loop above left b current, so a has to be selected before asking Physics2D.
    a.makeCurrent();
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), pa.body->GetComponent<BoxCollider2D>());
    (void)drawsB;
}

TEST_F(WorldSystemsTest, AWorldRecreatedAtTheSameAddressStartsWithFreshSystems) {
    int draws = 0;
    // An optional holds its value in place, so a second emplace builds the new world at the old
    // address. State keyed by that address and left behind would then show up as belonging to the
    // new world.
    std::optional<World> w;
    w.emplace();
    Populate(*w, draws);
    const World* address = &*w;
    // Makes the zero expected after the rebuild meaningful: the first world did have values in its
    // store.
    EXPECT_GT(w->context().size(), 0u);
    w.reset();
    EXPECT_NE(World::currentOrNull(), address) << "a destroyed world is never current";

    w.emplace();
    ASSERT_EQ(&*w, address);
    EXPECT_EQ(World::currentOrNull(), &*w);
    EXPECT_EQ(w->context().size(), 0u);
    EXPECT_EQ(PhysicsSystem::Find(*w), nullptr);
    EXPECT_EQ(AnimatorSystem::Of(*w), nullptr);
    EXPECT_EQ(AudioSystem::Find(*w), nullptr);
    EXPECT_EQ(EventSystem::For(*w), nullptr);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    // The counter still holds the draws of the first world, but only its change is returned, so 0
    // means that the old pass did not run.
    EXPECT_EQ(OverlayDrawsOf(*w, draws), 0);
    const std::size_t before = w->objectCount();
    GameObject* cup = TemplateCache::Get(*w, "levels/cup.json");
    ASSERT_NE(cup, nullptr);
    EXPECT_GT(w->objectCount(), before) << "the template is loaded again, into the new world";
    EXPECT_EQ(&cup->world(), &*w);
}

TEST(WorldCurrent, WhenTheCurrentWorldGoesTheNewestLiveOneTakesOver) {
    // May be null or a world made elsewhere; the test only requires that the same one comes back
    // at the end.
    World* before = World::currentOrNull();
    auto a = std::make_unique<World>();
    auto b = std::make_unique<World>();
    EXPECT_EQ(World::currentOrNull(), b.get());
    a.reset();  // not current: nothing changes
    EXPECT_EQ(World::currentOrNull(), b.get());
    // Now a is already gone, so the choice must skip it and land on whatever was current before
    // the test.
    b.reset();
    EXPECT_EQ(World::currentOrNull(), before) << "never the world destroyed earlier";
}

// --- the scene-singleton policy ---------------------------------------------------

class Solo : public MonoBehaviour {
    ENG_CLASS(Solo, MonoBehaviour)
public:
    static inline Solo* instance = nullptr;
    // Static, because Awake runs inside AddComponent, before a test could set a field on the new
    // component.
    static inline SecondInstance policy = SecondInstance::StaysAside;
    bool claimed = false;
    void Awake() override { claimed = SceneSingleton<Solo>::Claim(instance, *this, policy); }
    // Runs for stored and unstored instances alike; Release must clear the pointer only when it
    // refers to this one.
    void OnDestroy() override { SceneSingleton<Solo>::Release(instance, *this); }
};
ENG_REFLECT(Solo) {}

// One row per policy: whether the second instance ends up in the pointer, and whether its object
// is still alive after a frame.
struct PolicyCase {
    const char* name;
    SecondInstance policy;
    bool secondIsStored;
    bool secondSurvives;
};

class SceneSingletonPolicy : public ::testing::TestWithParam<PolicyCase> {
protected:
    void SetUp() override {
        Solo::instance = nullptr;
        Solo::policy = GetParam().policy;
    }
    void TearDown() override { Solo::instance = nullptr; }
};

TEST_P(SceneSingletonPolicy, FirstIsStoredSecondFollowsThePolicyAndOnlyTheStoredOneClears) {
    const PolicyCase& c = GetParam();
    World w;
    // Opened before the second instance wakes, so that the removal message is caught.
    LogCapture log;
    GameObject* firstGo = w.CreateGameObject("First");
    Solo* first = firstGo->AddComponent<Solo>();
    EXPECT_TRUE(first->claimed);
    EXPECT_EQ(Solo::instance, first);

    GameObject* secondGo = w.CreateGameObject("Second");
    Solo* second = secondGo->AddComponent<Solo>();
    // Turns false when the object is destroyed, whereas the raw pointer would dangle and could not
    // be tested.
    Ref<GameObject> secondRef = secondGo;
    EXPECT_EQ(second->claimed, c.secondIsStored);
    EXPECT_EQ(Solo::instance, c.secondIsStored ? second : first);
    w.Tick(kFrame);
    EXPECT_EQ(bool(secondRef), c.secondSurvives);
    EXPECT_EQ(log.Contains("Solo: a second instance removes its object 'Second'"), !c.secondSurvives);
    EXPECT_EQ(Solo::instance, c.secondIsStored ? second : first) << "a second one going away never clears the first";

    // Destroying the one that is not stored leaves the pointer; the stored one clears it.
    Solo* stored = Solo::instance;
    // Picks the living instance that is not stored. StaysAside gives the second, TakesOver gives
    // the first, and DestroysItsObject gives null because the second is already gone.
    Solo* other = stored == first ? (secondRef ? second : nullptr) : first;
    if (other) {
        w.Destroy(&other->gameObject());
        w.Tick(kFrame);
        EXPECT_EQ(Solo::instance, stored);
    }
    w.Destroy(&stored->gameObject());
    w.Tick(kFrame);
    EXPECT_EQ(Solo::instance, nullptr);

    // The next one to wake is stored again.
    Solo* next = w.CreateGameObject("Next")->AddComponent<Solo>();
    EXPECT_EQ(Solo::instance, next);
}

INSTANTIATE_TEST_SUITE_P(Policies, SceneSingletonPolicy,
                         ::testing::Values(PolicyCase{"StaysAside", SecondInstance::StaysAside, false, true},
                                           PolicyCase{"DestroysItsObject", SecondInstance::DestroysItsObject, false, false},
                                           PolicyCase{"TakesOver", SecondInstance::TakesOver, true, true}),
                         [](const ::testing::TestParamInfo<PolicyCase>& info) { return std::string(info.param.name); });

}  // namespace
