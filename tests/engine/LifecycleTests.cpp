// Component lifecycle, activation, destruction, lookup and the frame clock.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

using namespace eng;

namespace {

// Probe components write the messages they receive into one shared list, and the tests drive a
// world by hand and compare that list, or the probes' counters, with the expected sequence.
// Objects made with CreateDormant stay silent until Wake, which lets a test build a hierarchy
// first; those from CreateGameObject are live, so AddComponent runs Awake and OnEnable before it
// returns. Start, the updates and the freeing of destroyed objects happen inside Tick. Because the
// list collects everything, tests clear it after their setup when only later messages matter.
std::vector<std::string> g_events;

// Records every message it receives as "<name>.<message>".
class Probe : public MonoBehaviour {
    ENG_CLASS(Probe, MonoBehaviour)
public:
    // The default matters: a probe added to a live object sends Awake and OnEnable before its
    // label can be set, so they appear as "p.Awake" and "p.OnEnable".
    std::string label = "p";
    int updates = 0, fixedUpdates = 0, lateUpdates = 0;
    // Starts at a value no step can have, so a FixedUpdate that never ran is noticed.
    float lastFixedDelta = -1;
    bool throwInUpdate = false;
    void Awake() override { g_events.push_back(label + ".Awake"); }
    void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
    void Start() override { g_events.push_back(label + ".Start"); }
    void Update() override {
        // Counted before the throw, so a failing Update still shows as called.
        ++updates;
        if (throwInUpdate) throw std::runtime_error("boom");
    }
    void FixedUpdate() override {
        ++fixedUpdates;
        // Read inside FixedUpdate, where deltaTime gives the fixed step and not the frame's
        // length.
        lastFixedDelta = Time::deltaTime();
    }
    void LateUpdate() override { ++lateUpdates; }
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { g_events.push_back(label + (p ? ".Pause" : ".Resume")); }
};

// The first instance claims the slot; a duplicate destroys its own object.
class Manager : public MonoBehaviour {
    ENG_CLASS(Manager, MonoBehaviour)
public:
    // Static, so it outlives each test's world. The Ref turns false once the manager it points to
    // is destroyed.
    static inline Ref<Manager> instance;
    void Awake() override {
        if (instance) {
            // Destroy is deferred: this component stays valid until the end of the frame, so
            // returning from Awake is fine. The slot keeps pointing to the first manager.
            World::current().Destroy(&gameObject());
            return;
        }
        instance = this;
    }
};

// Adds a Probe to another object from its own Awake.
class Spawner : public MonoBehaviour {
    ENG_CLASS(Spawner, MonoBehaviour)
public:
    void Awake() override {
        // On a live object the new probe has already had Awake and OnEnable when this returns, so
        // "spawned" does not show up in those two events.
        auto* p = gameObject().AddComponent<Probe>();
        p->label = "spawned";
    }
};

constexpr double kFrame = testkit::kFrameSeconds;

// On a dormant object the label is set before Awake; on a live one after.
Probe* AddProbe(GameObject* go, const std::string& label) {
    auto* p = go->AddComponent<Probe>();
    p->label = label;
    return p;
}

class LifecycleTest : public testkit::WorldTest {
protected:
    void SetUp() override { g_events.clear(); }
};

}  // namespace

// The macro sits outside the unnamed namespace, as do the others in this file.
ENG_REFLECT(Probe) { r.field("label", &Probe::label); }
ENG_REFLECT(Manager) {}
ENG_REFLECT(Spawner) {}

TEST_F(LifecycleTest, AwakeRunsForDisabledComponentsStartWaitsForEnable) {
    GameObject* go = world.CreateDormant("A", nullptr);
    auto* a = AddProbe(go, "a");
    auto* b = AddProbe(go, "b");
    // Disabled before Wake, so b gets no OnEnable and therefore no OnDisable either.
    b->setEnabled(false);
    world.Wake(*go);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake"}));

    world.Tick(kFrame);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 0);
    // Start is tied to being enabled, not to Awake: a frame has passed and b still has not
    // started.
    EXPECT_FALSE(b->started());

    g_events.clear();
    b->setEnabled(true);  // OnEnable at once; Start before its first Update
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.OnEnable"}));
    world.Tick(kFrame);
    // The list was not cleared after the OnEnable check, so that entry is still at the front.
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.OnEnable", "b.Start"}));
    EXPECT_EQ(b->updates, 1);

    g_events.clear();
    b->setEnabled(false);
    b->setEnabled(true);
    world.Tick(kFrame);
    // Switching off and on repeats only the OnDisable and OnEnable pair.
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.OnDisable", "b.OnEnable"}));  // no second Start or Awake
}

TEST_F(LifecycleTest, LoadOrderInterleavesAwakeAndOnEnablePerObjectParentsFirst) {
    GameObject* root = world.CreateDormant("Root", nullptr);
    GameObject* child = world.CreateDormant("Child", &root->transform());
    GameObject* other = world.CreateDormant("Other", nullptr);
    AddProbe(root, "root");
    AddProbe(child, "child");
    AddProbe(other, "other");
    // Waking the root wakes its child as well; Other is a separate root and needs its own call.
    world.Wake(*root);
    world.Wake(*other);
    EXPECT_EQ(g_events, (std::vector<std::string>{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable",
                                                  "other.Awake", "other.OnEnable"}));
    world.Tick(kFrame);
    // Six messages from waking plus one Start for each of the three probes.
    EXPECT_EQ(g_events.size(), 9u);
    EXPECT_EQ(g_events[6], "root.Start");
}

TEST_F(LifecycleTest, HierarchicalActivation) {
    GameObject* root = world.CreateDormant("Root", nullptr);
    GameObject* mid = world.CreateDormant("Mid", &root->transform());
    GameObject* leaf = world.CreateDormant("Leaf", &mid->transform());
    AddProbe(mid, "mid");
    AddProbe(leaf, "leaf");
    mid->SetActive(false);  // recorded only while dormant
    world.Wake(*root);
    // An inactive mid holds back Awake for itself and for everything below it, even though the
    // root is awake.
    EXPECT_TRUE(g_events.empty());
    EXPECT_FALSE(leaf->activeInHierarchy());
    // activeSelf is the object's own flag and activeInHierarchy also counts the parents, so leaf
    // is true here and false above.
    EXPECT_TRUE(leaf->activeSelf());

    mid->SetActive(true);
    // The first activation delivers the Awake calls that were held back, parent before child.
    EXPECT_EQ(g_events, (std::vector<std::string>{"mid.Awake", "mid.OnEnable", "leaf.Awake", "leaf.OnEnable"}));

    g_events.clear();
    root->SetActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"mid.OnDisable", "leaf.OnDisable"}));
    // Switching off the root leaves the own flags of its descendants alone, so they would come
    // back with it.
    EXPECT_TRUE(mid->activeSelf());
    EXPECT_FALSE(mid->activeInHierarchy());
    EXPECT_FALSE(leaf->GetComponent<Probe>()->isActiveAndEnabled());

    // Moving the leaf out from under the inactive root re-enables it.
    g_events.clear();
    leaf->transform().SetParent(nullptr);
    // No second Awake: leaf already had it when mid was switched on.
    EXPECT_EQ(g_events, (std::vector<std::string>{"leaf.OnEnable"}));
    world.Tick(kFrame);
    EXPECT_EQ(leaf->GetComponent<Probe>()->updates, 1);
    // This was the first Tick of the test, and mid was still under the inactive root.
    EXPECT_EQ(mid->GetComponent<Probe>()->updates, 0);
}

TEST_F(LifecycleTest, AddComponentOnActiveObjectWakesAtOnce) {
    GameObject* go = world.CreateGameObject("A");
    auto* p = AddProbe(go, "x");  // Awake ran before the label was set
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    EXPECT_TRUE(p->isAwake());
    go->AddComponent<Spawner>();  // its Awake adds and wakes a second probe
    // Two events from the first probe and two from the spawned one. Spawner itself records
    // nothing.
    EXPECT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events.back(), "p.OnEnable");
    EXPECT_EQ(go->GetComponents<Probe>().size(), 2u);
}

TEST_F(LifecycleTest, DestroyIsDeferredAndNullsEveryHandle) {
    GameObject* root = world.CreateDormant("Root", nullptr);
    GameObject* child = world.CreateDormant("Child", &root->transform());
    AddProbe(root, "root");
    auto* cp = AddProbe(child, "child");
    world.Wake(*root);
    // Refs are used because the raw pointers dangle once the objects are freed; a Ref turns false
    // instead.
    Ref<GameObject> rootRef = root;
    Ref<Probe> childProbe = cp;
    world.Tick(kFrame);

    g_events.clear();
    world.Destroy(root);
    EXPECT_TRUE(rootRef);  // still alive until the end of the frame
    EXPECT_TRUE(root->destroyRequested());
    // Destroy sends nothing by itself; OnDisable and OnDestroy come when the tick frees the
    // objects.
    EXPECT_TRUE(g_events.empty());
    world.Tick(kFrame);
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childProbe);
    // The whole tree is disabled first and only then destroyed, so root.OnDestroy comes after
    // child.OnDisable.
    EXPECT_EQ(g_events, (std::vector<std::string>{"root.OnDisable", "child.OnDisable", "root.OnDestroy", "child.OnDestroy"}));
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(LifecycleTest, DelayedDestroyKeepsTheEarliestDeadline) {
    GameObject* go = world.CreateGameObject("A");
    Ref<GameObject> ref = go;
    // Re-requested every frame with the same delay: the first request wins.
    int frames = 0;
    // The ref is tested before each round, so go is not used after it has been freed. The limit of
    // 200 ends the loop if the deadline keeps moving.
    while (ref && frames < 200) {
        world.Destroy(go, 0.5f);
        world.Tick(kFrame);
        ++frames;
    }
    EXPECT_FALSE(ref);
    // The first request, made at time 0, sets the deadline to 0.5 s, and 30/60 reaches it. If each
    // request replaced the last, the object would never go away.
    EXPECT_EQ(frames, 30);  // time reaches 0.5 s at frame 30

    GameObject* b = world.CreateGameObject("B");
    Ref<GameObject> bref = b;
    world.Destroy(b, 10);
    world.Destroy(b, 0.1f);  // an earlier request shortens it
    // Seven frames are about 0.117 s, past the 0.1 s deadline and far short of the 10 s one.
    for (int i = 0; i < 7; ++i) world.Tick(kFrame);
    EXPECT_FALSE(bref);
}

TEST_F(LifecycleTest, DestroyComponentThenAddSameFrame) {
    GameObject* go = world.CreateGameObject("A");
    auto* first = AddProbe(go, "first");
    world.Tick(kFrame);
    world.Destroy(first);
    // The component still exists until the end of the frame, but lookups skip it, so code can add
    // a replacement at once.
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);  // a pending destroy is no longer found
    auto* second = AddProbe(go, "second");
    EXPECT_EQ(go->GetComponent<Probe>(), second);
    world.Tick(kFrame);
    // Freeing the first probe must not take the second one along, though both are of the same type
    // on the same object.
    EXPECT_EQ(go->GetComponents<Probe>().size(), 1u);
    EXPECT_EQ(second->updates, 1);
}

TEST_F(LifecycleTest, DuplicateSingletonDestroysItsOwnObject) {
    // Clears what another test may have left in the static slot, so that A claims it.
    Manager::instance = nullptr;
    GameObject* a = world.CreateGameObject("A");
    a->AddComponent<Manager>();
    GameObject* b = world.CreateGameObject("B");
    // Awake runs inside this call, finds the slot taken and requests the destruction of B.
    b->AddComponent<Manager>();
    Ref<GameObject> bref = b;
    world.Tick(kFrame);
    EXPECT_FALSE(bref);
    EXPECT_EQ(Manager::instance.get(), a->GetComponent<Manager>());
}

TEST_F(LifecycleTest, FixedStepsFollowGameTime) {
    GameObject* go = world.CreateGameObject("A");
    auto* p = AddProbe(go, "p");
    for (int i = 0; i < 60; ++i) world.Tick(kFrame);
    // 60 frames of 1/60 s make 1 s, and 1 / 0.02 = 50 steps, so some frames run no fixed step.
    EXPECT_EQ(p->fixedUpdates, 50);  // 1 s of 0.02 s steps
    EXPECT_FLOAT_EQ(p->lastFixedDelta, 0.02f);
    EXPECT_EQ(p->updates, 60);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);

    Time::setTimeScale(0);
    for (int i = 0; i < 30; ++i) world.Tick(kFrame);
    EXPECT_EQ(p->fixedUpdates, 50);  // frozen
    EXPECT_EQ(p->updates, 90);       // Update still runs
    EXPECT_EQ(Time::deltaTime(), 0.f);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);
    // Real time ignores the scale: 90 frames of 1/60 s are 1.5 s, while game time stays at 1.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5, 1e-5);
    EXPECT_EQ(Time::frameCount(), 90);
}

TEST_F(LifecycleTest, FrameTimeIsCapped) {
    world.Tick(2.0);  // a long stall
    // The cap applies to the scaled and the unscaled delta alike, so one long stall cannot set off
    // a burst of fixed steps.
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.f / 3.f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.f / 3.f);
    // Real time is not capped and takes the full 2 s.
    EXPECT_NEAR(Time::realtimeSinceStartup(), 2.0, 1e-6);
}

TEST_F(LifecycleTest, FindIncludesInactiveOnlyWhenAsked) {
    GameObject* a = world.CreateGameObject("A");
    GameObject* b = world.CreateGameObject("B", &a->transform());
    AddProbe(a, "a");
    AddProbe(b, "b");
    GameObject* c = world.CreateGameObject("C");
    AddProbe(c, "c");
    c->SetActive(false);
    // C is inactive, so only the probes of A and B count.
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 2u);
    auto all = world.FindObjectsOfType<Probe>(true);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->label, "a");  // hierarchy order
    EXPECT_EQ(all[1]->label, "b");
    EXPECT_EQ(world.FindByPath("A/B"), b);
    EXPECT_EQ(world.FindByPath("A/X"), nullptr);
    EXPECT_EQ(b->path(), "A/B");

    a->SetActive(false);
    // With A off, B is inactive through its parent, so the search finds nothing without the flag.
    EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
    // The search begins at the object itself, so A's own probe comes before the one on its child.
    EXPECT_EQ(a->GetComponentInChildren<Probe>(true)->label, "a");
    EXPECT_EQ(a->GetComponentsInChildren<Probe>(true).size(), 2u);
    // This search also starts at the object itself, and it finds b although B is inactive at this
    // point.
    EXPECT_EQ(b->GetComponentInParent<Probe>()->label, "b");
}

TEST_F(LifecycleTest, ScriptExceptionsAreLoggedAndTheFrameGoesOn) {
    GameObject* go = world.CreateGameObject("A");
    auto* bad = AddProbe(go, "bad");
    auto* good = AddProbe(go, "good");
    bad->throwInUpdate = true;
    LogCapture log;
    world.Tick(kFrame);
    // The probe added before it threw in the same frame. The exception must stop neither the next
    // component nor the later phases.
    EXPECT_EQ(good->updates, 1);
    EXPECT_EQ(good->lateUpdates, 1);
    EXPECT_TRUE(log.ContainsError("boom"));
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveScripts) {
    GameObject* go = world.CreateGameObject("A");
    AddProbe(go, "a");
    GameObject* off = world.CreateGameObject("B");
    AddProbe(off, "b");
    off->SetActive(false);
    // Drops the Awake, OnEnable and OnDisable entries of the setup.
    g_events.clear();
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    // Both messages arrive during the call, without a Tick, and the probe on the inactive object
    // hears neither.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

TEST_F(LifecycleTest, WorldTeardownSendsOnDestroy) {
    {
        // A second world may live inside the fixture's one and is destroyed at the end of this
        // block.
        World inner;
        GameObject* go = inner.CreateGameObject("A");
        AddProbe(go, "inner");
        g_events.clear();
    }
    // No Tick ran, so the messages come from the destructor, and OnDestroy is sent although Start
    // never was.
    EXPECT_EQ(g_events, (std::vector<std::string>{"inner.OnDisable", "inner.OnDestroy"}));
    // The current world must go back to the outer one, or static access such as Time would have no
    // valid world.
    EXPECT_EQ(World::currentOrNull(), &world);
}

namespace {
// Logs where in the frame each of its messages, calls and routine steps runs.
class FrameOrderProbe : public MonoBehaviour {
    ENG_CLASS(FrameOrderProbe, MonoBehaviour)
public:
    // Keeps the warm-up frames silent while the routine is already running. OnDestroy does not
    // check it.
    bool armed = false;
    void FixedUpdate() override { if (armed) g_events.push_back("FixedUpdate"); }
    void Update() override {
        if (!armed) return;
        g_events.push_back("Update");
        // Scheduled during Update with no delay, so it is due in the pass that follows in the same
        // frame.
        Invoke("Delayed", 0);
    }
    void LateUpdate() override { if (armed) g_events.push_back("LateUpdate"); }
    void Delayed() { g_events.push_back("Invoke"); }
    void OnDestroy() override { g_events.push_back("OnDestroy"); }
    Routine Loop() {
        for (;;) {
            // Waits before the first entry, so starting the routine logs nothing.
            co_await NextFrame{};
            if (armed) g_events.push_back("Routine");
        }
    }
};
}  // namespace

// Invoke finds Delayed by this name.
ENG_REFLECT(FrameOrderProbe) { r.method("Delayed", &FrameOrderProbe::Delayed); }

TEST_F(LifecycleTest, FrameOrder) {
    GameObject* go = world.CreateGameObject("A");
    auto* p = go->AddComponent<FrameOrderProbe>();
    p->StartCoroutine(p->Loop());
    world.AddHook(FramePhase::FixedStep, [] { g_events.push_back("Physics"); });
    world.AddHook(FramePhase::Tweens, [] { g_events.push_back("Tweens"); });
    world.AddHook(FramePhase::Animation, [] { g_events.push_back("Animation"); });
    world.AddHook(FramePhase::Render, [] { g_events.push_back("Render"); });
    world.AddHook(FramePhase::EndOfFrame, [] { g_events.push_back("EndOfFrame"); });
    world.Tick(kFrame);
    world.Tick(kFrame);  // 2/60 s: one fixed step is due
    // The hooks log in every frame whether or not the probe is armed, so the warm-up entries have
    // to go.
    g_events.clear();
    p->armed = true;
    // Requested before the tick, yet the object still takes part in the whole frame and is freed
    // after Render.
    world.Destroy(go);
    // Time goes from 0.0333 to 0.0533 and crosses only the step at 0.04, so FixedUpdate and
    // Physics appear once.
    world.Tick(0.02);
    EXPECT_EQ(g_events, (std::vector<std::string>{"FixedUpdate", "Physics", "Update", "Invoke", "Routine", "Animation",
                                                  "Tweens", "LateUpdate", "Render", "OnDestroy", "EndOfFrame"}));
}

namespace {
// Has two reflected methods, one without an argument and one with a string, to test calls by name
// and the match of argument types. It keeps what it heard per instance, so two greeters on one
// object can be compared.
class Greeter : public MonoBehaviour {
    ENG_CLASS(Greeter, MonoBehaviour)
public:
    std::vector<std::string> heard;
    void Hello() { heard.push_back("hello"); }
    void Say(std::string s) { heard.push_back(s); }
};
}  // namespace

// SendMessage matches against these names; a method left out here would not be found.
ENG_REFLECT(Greeter) {
    r.method("Hello", &Greeter::Hello);
    r.method("Say", &Greeter::Say);
}

TEST_F(LifecycleTest, SendMessageReachesEveryComponentWithTheMethod) {
    GameObject* go = world.CreateGameObject("A");
    auto* a = go->AddComponent<Greeter>();
    auto* b = go->AddComponent<Greeter>();
    b->setEnabled(false);  // disabled components hear it too
    AddProbe(go, "p");
    // The return value counts the components that were called. The probe has no Hello and is
    // passed over.
    EXPECT_EQ(go->SendMessage("Hello"), 2);
    EXPECT_EQ(go->SendMessage("Say", std::string("hi")), 2);
    // An int does not turn into a string, so the method is skipped and heard stays unchanged.
    EXPECT_EQ(go->SendMessage("Say", 3), 0);  // wrong argument kind: nobody called
    EXPECT_EQ(go->SendMessage("Nope"), 0);
    EXPECT_EQ(a->heard, (std::vector<std::string>{"hello", "hi"}));
    EXPECT_EQ(b->heard, a->heard);
}

TEST_F(LifecycleTest, AddComponentByClassRefusesWhatIsNotAnAddableComponent) {
    GameObject* go = world.CreateGameObject("A");
    LogCapture log;
    // Derives from the engine's types but is no component, so it is refused with null and a log
    // line, not with an exception.
    EXPECT_EQ(go->AddComponent(GameObject::StaticType()), nullptr);
    EXPECT_EQ(go->AddComponent(Behaviour::StaticType()), nullptr);  // a base class only
    EXPECT_EQ(go->AddComponent(Transform::StaticType()), nullptr);  // one transform per object
    // One line for each refusal above.
    EXPECT_EQ(log.lines().size(), 3u);
    Component* c = go->AddComponent(Greeter::StaticType());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(go->GetComponent(Greeter::StaticType()), c);
    EXPECT_EQ(go->GetComponent(MonoBehaviour::StaticType()), c);  // by base class
    // The transform that every object has counts as a component, so it and the Greeter make two;
    // the refused types left nothing behind.
    EXPECT_EQ(go->components().size(), 2u);
}
