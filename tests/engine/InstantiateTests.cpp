// Instantiate: deep copies of templates and live objects, reference remapping,
// placement, and the lifecycle messages sent inside the call.

#include <gtest/gtest.h>

#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/scene/TemplateCache.h"
#include "support/SceneFixtureTest.h"
#include "support/SceneTestTypes.h"

using namespace eng;
using scenetest::CallLog;
using scenetest::Counter;
using scenetest::Spinner;

namespace {

// Clones a template loaded from JSON and hierarchies built by hand, then checks what the clone
// refers to, where it is placed and which lifecycle messages were sent. The world comes from the
// base fixture, and the template is fetched through TemplateCache. Spinner components write their
// messages to one shared CallLog, so a test clears it just before the step it measures; otherwise
// the messages from building the scene would be counted too.
class InstantiateTest : public scenetest::SceneFixtureTest {
protected:
    GameObject& Template() {
        std::vector<SceneError> errors;
        GameObject* t = TemplateCache::Get(world, "levels/cup.json", &errors);
        if (!t) ADD_FAILURE() << FormatErrors(errors);
        return *t;
    }
    // The path is relative to the given object and must name an existing descendant, because the
    // result of Find is dereferenced directly.
    static GameObject& Child(GameObject& go, const char* path) { return go.transform().Find(path)->gameObject(); }

};

// For world values that went through rotation and scale and carry float error. Local values that
// are merely copied are compared with == instead.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

}  // namespace

TEST_F(InstantiateTest, CopiesTheSubtreeAndPointsInternalReferencesAtTheCopy) {
    GameObject& tpl = Template();
    GameObject* outside = world.CreateGameObject("Outside");
    auto* outsideCounter = outside->AddComponent<Counter>();
    auto* ts = tpl.GetComponent<Spinner>();
    // Neither target belongs to the template's subtree, so the clone has no counterpart for it and
    // must keep the same pointer. One is held directly and the other inside a record, which covers
    // both routes.
    ts->anything = outsideCounter;
    ts->tuning.focus = outside;
    // Changed on the loaded template, so the clone has to take the current value, and take it
    // through a property instead of a plain field.
    ts->setRadius(2.5f);

    GameObject* copy = world.Instantiate(tpl);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "CupTemplate(Clone)");
    EXPECT_FALSE(copy->isTemplate());
    EXPECT_EQ(copy->tag, "Cup");
    EXPECT_EQ(copy->transform().parent(), nullptr);
    GameObject& handle = Child(*copy, "Handle");
    EXPECT_EQ(handle.name, "Handle");
    EXPECT_EQ(handle.GetComponent<Counter>()->value, 4);
    // Only the root gets the suffix. Children keep their names, so paths below the root work in
    // the clone as they do in the original.
    EXPECT_EQ(world.FindByPath("CupTemplate(Clone)/Handle"), &handle);

    auto* s = copy->GetComponent<Spinner>();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, ts);
    EXPECT_EQ(s->speed, 10);
    EXPECT_EQ(s->radius(), 2.5f);  // properties too
    EXPECT_EQ(s->target.get(), &handle);
    // A component that refers to itself must refer to itself in the clone, not back to the
    // template's component.
    EXPECT_EQ(s->partner.get(), s);
    EXPECT_EQ(s->anchor.get(), &handle.transform());
    ASSERT_EQ(s->pieces.size(), 2u);
    EXPECT_EQ(s->pieces[0].get(), copy);
    EXPECT_EQ(s->pieces[1].get(), &handle);
    ASSERT_EQ(s->stages.size(), 1u);
    EXPECT_EQ(s->stages[0].focus.get(), &handle);  // inside a record inside an array
    // References outside the copied subtree stay.
    EXPECT_EQ(s->anything.get(), outsideCounter);
    EXPECT_EQ(s->tuning.focus.get(), outside);
    // The template is untouched.
    EXPECT_EQ(ts->target.get(), &Child(tpl, "Handle"));
    EXPECT_EQ(ts->partner.get(), ts);

    // The local pose is copied exactly, Euler angles included.
    EXPECT_EQ(copy->transform().localPosition(), Vec3(5, 0, 0));
    EXPECT_EQ(copy->transform().localEulerAngles().z, 90.f);
    EXPECT_EQ(handle.transform().localPosition(), Vec3(1, 0, 0));
    // The root stands at (5, 0, 0) turned 90 degrees about z, which takes the handle's local (1,
    // 0, 0) to (0, 1, 0) and its world position to (5, 1, 0).
    ExpectNear(handle.transform().position(), Vec3(5, 1, 0));

    // Each copy is its own.
    GameObject* second = world.Instantiate(tpl);
    EXPECT_EQ(second->GetComponent<Spinner>()->target.get(), &Child(*second, "Handle"));
    EXPECT_EQ(s->target.get(), &handle);
    // A copy of a copy remaps into the newest copy.
    GameObject* third = world.Instantiate(*copy);
    EXPECT_EQ(third->name, "CupTemplate(Clone)(Clone)");
    EXPECT_EQ(third->GetComponent<Spinner>()->partner.get(), third->GetComponent<Spinner>());
}

TEST_F(InstantiateTest, PlacementUsesWorldValuesOrTheOriginalsLocalValues) {
    GameObject& tpl = Template();
    GameObject* parent = world.CreateGameObject("Parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setLocalEulerAngles({0, 0, 90});
    parent->transform().setLocalScale({2, 2, 2});

    // A given position and rotation are world values, so they hold in spite of the parent's
    // offset, turn and scale. The scale is still inherited, as the handle's distance of 2 shows.
    GameObject* placed = world.Instantiate(tpl, Vec3(1, 2, 0), Quat::identity(), &parent->transform());
    EXPECT_EQ(placed->transform().parent(), &parent->transform());
    ExpectNear(placed->transform().position(), Vec3(1, 2, 0));
    EXPECT_TRUE(placed->transform().rotation() == Quat::identity());
    ExpectNear(Child(*placed, "Handle").transform().position(), Vec3(3, 2, 0));  // handle at local x=1, scale 2

    // With both values left out the original's local pose is kept and read in the parent's space:
    // local x 5 is scaled to 10, turned onto the y axis and added to (10, 0, 0), which gives (10,
    // 10, 0).
    GameObject* local = world.Instantiate(tpl, std::nullopt, std::nullopt, &parent->transform());
    EXPECT_EQ(local->transform().localPosition(), Vec3(5, 0, 0));
    EXPECT_EQ(local->transform().localEulerAngles().z, 90.f);
    ExpectNear(local->transform().position(), Vec3(10, 10, 0));

    // The given rotation replaces the template's 90 degrees; adding the two would give 135.
    GameObject* rotated = world.Instantiate(tpl, Vec3(0, 0, 0), Quat::Euler(0, 0, 45));
    ExpectNear(rotated->transform().eulerAngles(), Vec3(0, 0, 45));
    ExpectNear(Child(*rotated, "Handle").transform().position(), Vec3(0.70710678f, 0.70710678f, 0));
}

// B has a disabled component on an active object, while C is an inactive object with an enabled
// component. The first still gets Awake but not OnEnable, the second gets neither, and D under B
// is not held back by B's component.
TEST_F(InstantiateTest, AwakeAndOnEnableRunInsideTheCallInHierarchyOrder) {
    GameObject* a = world.CreateGameObject("A");
    a->AddComponent<Spinner>();
    GameObject* b = world.CreateGameObject("B", &a->transform());
    b->AddComponent<Spinner>()->setEnabled(false);
    GameObject* c = world.CreateGameObject("C", &a->transform());
    c->AddComponent<Spinner>();
    c->SetActive(false);
    GameObject* d = world.CreateGameObject("D", &b->transform());
    d->AddComponent<Spinner>();
    CallLog().clear();

    GameObject* copy = world.Instantiate(*a);
    // Awake even when disabled; nothing below the inactive C; no Start inside the call.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake A(Clone)", "OnEnable A(Clone)", "Awake B", "Awake D", "OnEnable D"}));
    EXPECT_FALSE(Child(*copy, "B").GetComponent<Spinner>()->enabled());
    EXPECT_FALSE(Child(*copy, "C").activeSelf());

    CallLog().clear();
    world.Tick(1.0 / 60);
    // The originals had not been ticked either, so their Start falls in the same tick, ahead of
    // the clones'. Start D appears twice because a cloned child keeps its name; B is disabled and
    // C inactive, so neither starts.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Start A", "Start D", "Start A(Clone)", "Start D"}));

    CallLog().clear();
    // Awake was postponed for the inactive C, not dropped: it runs on first activation, right
    // before OnEnable.
    Child(*copy, "C").SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake C", "OnEnable C"}));
}

TEST_F(InstantiateTest, TheCopyKeepsTheOriginalsActiveFlag) {
    GameObject* off = world.CreateGameObject("Off");
    off->AddComponent<Spinner>();
    off->SetActive(false);
    CallLog().clear();

    GameObject* copy = world.Instantiate(*off);
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(CallLog().empty());
    copy->SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake Off(Clone)", "OnEnable Off(Clone)"}));

    // Active itself but under an inactive parent: no messages until the parent is shown.
    CallLog().clear();
    GameObject* hidden = world.CreateGameObject("Hidden");
    hidden->SetActive(false);
    GameObject* inside = world.Instantiate(Template(), std::nullopt, std::nullopt, &hidden->transform());
    EXPECT_TRUE(inside->activeSelf());
    EXPECT_FALSE(inside->activeInHierarchy());
    EXPECT_TRUE(CallLog().empty());
    hidden->SetActive(true);
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Awake CupTemplate(Clone)", "OnEnable CupTemplate(Clone)"}));
}

// Covers two stages of destruction: an object already gone after a tick, and a component and a
// child that are marked but still waiting for the end of the frame.
TEST_F(InstantiateTest, DestroyedReferencesAndPartsStayNull) {
    GameObject* root = world.CreateGameObject("Root");
    auto* s = root->AddComponent<Spinner>();
    GameObject* child = world.CreateGameObject("Child", &root->transform());
    auto* doomedCounter = child->AddComponent<Counter>();
    GameObject* doomedChild = world.CreateGameObject("Doomed", &root->transform());
    GameObject* gone = world.CreateGameObject("Gone");
    s->target = gone;
    s->anything = doomedCounter;
    s->pieces = {child, doomedChild, nullptr};
    world.Destroy(gone);
    world.Tick(1.0 / 60);
    ASSERT_EQ(s->target.get(), nullptr);

    world.Destroy(doomedCounter);  // pending until the end of the frame
    world.Destroy(doomedChild);
    // The marked parts still exist at this point, yet the clone treats them as gone: it has one
    // child, no Counter, and null where the original referred to them.
    GameObject* copy = world.Instantiate(*root);
    auto* cs = copy->GetComponent<Spinner>();
    EXPECT_EQ(cs->target.get(), nullptr);
    EXPECT_EQ(cs->anything.get(), nullptr);
    // Array slots are nulled and not removed, so the remaining entries keep their indices.
    ASSERT_EQ(cs->pieces.size(), 3u);
    EXPECT_EQ(cs->pieces[0].get(), &Child(*copy, "Child"));
    EXPECT_EQ(cs->pieces[1].get(), nullptr);
    EXPECT_EQ(cs->pieces[2].get(), nullptr);
    EXPECT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(Child(*copy, "Child").GetComponent<Counter>(), nullptr);
}

// The clone is attached below Child, inside the tree being copied. Walking the children after
// attaching would meet the clone itself, so the subtree has to be taken as it was: three originals
// and three copies make 6 objects.
TEST_F(InstantiateTest, ParentInsideTheOriginalCopiesTheSubtreeAsItWas) {
    GameObject* root = world.CreateGameObject("Root");
    GameObject* child = world.CreateGameObject("Child", &root->transform());
    world.CreateGameObject("Leaf", &child->transform());

    GameObject* copy = world.Instantiate(*root, std::nullopt, std::nullopt, &child->transform());
    EXPECT_EQ(copy->transform().parent(), &child->transform());
    EXPECT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(Child(*copy, "Child").transform().childCount(), 1);
    EXPECT_EQ(child->transform().childCount(), 2);  // Leaf and the copy
    EXPECT_EQ(world.objectCount(), 6u);

    // The façade copies in the current world.
    world.makeCurrent();
    // This call takes no world, which is why the fixture's world is made current just before it.
    GameObject* viaFacade = Instantiate(*child);
    EXPECT_EQ(&viaFacade->world(), &world);
    EXPECT_EQ(viaFacade->name, "Child(Clone)");
}
