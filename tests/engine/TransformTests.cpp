// Transform hierarchy: world pose caching, Euler read-back, parenting rules,
// sibling order and child lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace eng;

namespace {

// Drives Transform objects inside a live World: tests write through one route, such as a local
// setter, a world setter, a reparenting call or a reflected field, and read the result back
// through another. Readings that should come from a remembered Euler value or a list are compared
// exactly, while those that pass through quaternion or scale arithmetic get a tolerance. The
// fixture supplies a fresh World for each test, so the root list holds only what that test
// created. Many tests reuse the same objects from step to step, so the order of the statements
// matters and the expected numbers depend on the writes before them.
void ExpectVec(Vec3 got, Vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Compares what the rotations do to the three axes rather than their components, because q and -q
// are the same rotation with opposite signs.
void ExpectSameRotation(Quat a, Quat b, float tol = 1e-4f) {
    for (Vec3 axis : {Vec3::right(), Vec3::up(), Vec3::forward()}) ExpectVec(a * axis, b * axis, tol);
}

// Angles equal on the circle (359.9999 matches 0).
void ExpectAngles(Vec3 got, Vec3 want, float tol = 1e-3f) {
    // The assertion itself would print only the difference, so the raw reading is streamed into
    // the failure message.
    EXPECT_NEAR(Mathf::DeltaAngle(got.x, want.x), 0, tol) << got.x;
    EXPECT_NEAR(Mathf::DeltaAngle(got.y, want.y), 0, tol) << got.y;
    EXPECT_NEAR(Mathf::DeltaAngle(got.z, want.z), 0, tol) << got.z;
}

// Counts activation messages. The counters are never reset, so a test compares running totals.
class ActivationProbe : public MonoBehaviour {
    ENG_CLASS(ActivationProbe, MonoBehaviour)
public:
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

// Flattens a child or root list to names in list order, so one comparison checks membership and
// sibling order together.
std::vector<std::string> Names(const std::vector<Transform*>& ts) {
    std::vector<std::string> out;
    for (Transform* t : ts) out.push_back(t->gameObject().name);
    return out;
}

class TransformTest : public ::testing::Test {
protected:
    World w;
    // Without a parent the new object becomes a scene root, appended after the existing ones.
    Transform& Make(const char* name, Transform* parent = nullptr) { return w.CreateGameObject(name, parent)->transform(); }
};

}  // namespace

ENG_REFLECT(ActivationProbe) {}

// --- Euler read-back ----------------------------------------------------------

TEST_F(TransformTest, LocalEulerReadsBackExactlyNormalised) {
    // Expected readings lie in [0, 360): -90 becomes 270 and 725 - 2 * 360 gives 5. The -1e-7 case
    // is the subtle one: adding 360 in float rounds to exactly 360, which is outside the range, so
    // it has to read as 0.
    struct Case { Vec3 in, out; };
    const Case cases[] = {
        {{0, 0, 90}, {0, 0, 90}},     {{0, 0, -90}, {0, 0, 270}},  {{0, 0, 359}, {0, 0, 359}},
        {{0, 0, 360}, {0, 0, 0}},     {{0, 0, 725}, {0, 0, 5}},    {{720, 1080, 750}, {0, 0, 30}},
        {{0, 0, -1e-7f}, {0, 0, 0}},  {{45, 0, 0}, {45, 0, 0}},    {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        // Through the float quaternion alone these read 1.9999999 and 7.9999995.
        {{0, 0, 2}, {0, 0, 2}},       {{8, 0, 0}, {8, 0, 0}},
    };
    Transform& t = Make("A");
    for (const Case& c : cases) {
        t.setLocalEulerAngles(c.in);
        Vec3 e = t.localEulerAngles();
        // No tolerance on purpose: the angles must come from the remembered input, since a trip
        // through the quaternion loses the last digits.
        EXPECT_EQ(e.x, c.out.x);
        EXPECT_EQ(e.y, c.out.y);
        EXPECT_EQ(e.z, c.out.z);
        // With no parent the world reading is the same.
        Vec3 we = t.eulerAngles();
        EXPECT_EQ(we.z, c.out.z);
        // Normalising may change the reading but not the pose, so the quaternion is checked
        // against the raw input.
        ExpectSameRotation(t.localRotation(), Quat::Euler(c.in));
    }
    t.setLocalEulerAngles({0, 0, 90});
    // The cast truncates, so a reading only slightly below 90 would lose a whole degree.
    EXPECT_EQ(static_cast<int>(t.localEulerAngles().z), 90);  // not 89
    t.setLocalEulerAngles({0, 0, 2});
    EXPECT_EQ(static_cast<int>(t.localEulerAngles().z), 2);  // not 1
}

TEST_F(TransformTest, EulerFromQuaternionWhenHintIsStale) {
    Transform& t = Make("A");
    for (Vec3 e : {Vec3{45, 0, 0}, Vec3{10, 20, 30}, Vec3{0, 0, 359}, Vec3{300, 10, 200}}) {
        // Plants a remembered z of 90, which none of the samples uses, so a stale value returned
        // after the quaternion write would show up as a wrong angle.
        t.setLocalEulerAngles({0, 0, 90});
        t.setLocalRotation(Quat::Euler(e));  // drops the hint
        Vec3 got = t.localEulerAngles();
        ExpectAngles(got, e);
        for (float a : {got.x, got.y, got.z}) {
            // The range is half-open: a full turn has to be reported as 0, also when the angles
            // are computed from the quaternion.
            EXPECT_GE(a, 0.f);
            EXPECT_LT(a, 360.f);
        }
        EXPECT_EQ(t.localEulerAngles().z, got.z);  // computed once, then stable
    }
    t.setLocalRotation(Quat::Euler(0, 0, 359));
    EXPECT_GT(t.localEulerAngles().z, 358.f);  // 359 is not near 0
}

TEST_F(TransformTest, WorldEulerUnderRotatedParent) {
    Transform& parent = Make("P");
    Transform& child = Make("C", &parent);
    parent.setLocalEulerAngles({0, 0, 30});

    child.setEulerAngles({0, 0, 2});
    // World angles are remembered as well, so the value comes back exactly even though the stored
    // local rotation is relative to a parent turned by 30.
    EXPECT_EQ(child.eulerAngles().z, 2.f);
    child.setEulerAngles({0, 0, 90});
    EXPECT_EQ(child.eulerAngles().z, 90.f);
    // 90 in the world minus the parent's 30 leaves 60. This one is derived, hence the tolerance.
    ExpectAngles(child.localEulerAngles(), {0, 0, 60});

    // Moving or scaling the parent leaves the world rotation and its hint alone.
    parent.setLocalPosition({5, 5, 0});
    parent.setLocalScale({2, 2, 1});
    EXPECT_EQ(child.eulerAngles().z, 90.f);

    // Rotating the parent changes the child's world rotation: read from the quaternion.
    parent.setLocalEulerAngles({0, 0, 40});
    // The child keeps its local 60, so the world reading becomes 40 + 60 = 100; a remembered 90
    // would now be wrong.
    ExpectAngles(child.eulerAngles(), {0, 0, 100});

    // Own local rotation change drops the world hint.
    child.setEulerAngles({0, 0, 270});
    EXPECT_EQ(child.eulerAngles().z, 270.f);
    child.setLocalEulerAngles({0, 0, 10});
    // The parent's 40 plus the new local 10.
    ExpectAngles(child.eulerAngles(), {0, 0, 50});

    // Non-z axes under a rotated parent.
    child.setEulerAngles({10, 20, 30});
    EXPECT_EQ(child.eulerAngles(), (Vec3{10, 20, 30}));
    ExpectSameRotation(child.rotation(), Quat::Euler(10, 20, 30));

    // Unrotated parent: the world reading is the local one, exactly.
    parent.setLocalEulerAngles({0, 0, 0});
    child.setEulerAngles({0, 0, -90});
    EXPECT_EQ(child.localEulerAngles().z, 270.f);
    EXPECT_EQ(child.eulerAngles().z, 270.f);
}

// --- world pose -------------------------------------------------------------------

TEST_F(TransformTest, WorldPoseFollowsParentChain) {
    Transform& parent = Make("P");
    Transform& child = Make("C", &parent);
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalEulerAngles({0, 0, 90});
    parent.setLocalScale({2, 2, 1});
    child.setLocalPosition({1, 0, 0});
    child.setLocalScale({3, 1, 1});

    // The local point (1, 0, 0) is scaled by 2, turned by 90 degrees to (0, 2, 0), then moved by
    // (10, 0, 0). Scale, rotation, translation is the order that gives this result.
    ExpectVec(child.position(), {10, 2, 0});
    // Scales multiply per axis: 2 * 3, 2 * 1 and 1 * 1.
    ExpectVec(child.lossyScale(), {6, 2, 1});
    ExpectVec(child.up(), {-1, 0, 0});
    ExpectVec(child.right(), {0, 1, 0});
    ExpectVec(child.forward(), {0, 0, 1});
    // Axis vectors stay unit length although the object is scaled.
    EXPECT_NEAR(child.up().magnitude(), 1.f, 1e-6f);
    // The child's own scale applies first: 1 * 3 + 1 = 4 in parent space, then 4 * 2 = 8 along
    // world up from x = 10.
    ExpectVec(child.TransformPoint({1, 0, 0}), {10, 8, 0});
    ExpectVec(child.InverseTransformPoint({10, 8, 0}), {1, 0, 0});
    // Unlike points, directions ignore both position and scale, so the length stays 1.
    ExpectVec(child.TransformDirection({1, 0, 0}), {0, 1, 0});
    ExpectVec(child.InverseTransformDirection({0, 1, 0}), {1, 0, 0});

    // World setters convert through the parent.
    child.setPosition({10, 4, 0});
    // The inverse path: the offset (0, 4, 0) from the parent turns back to (4, 0, 0), and dividing
    // by the scale 2 gives 2.
    ExpectVec(child.localPosition(), {2, 0, 0});
    ExpectVec(child.position(), {10, 4, 0});
    child.setRotation(Quat::Euler(0, 0, 135));
    ExpectAngles(child.localEulerAngles(), {0, 0, 45});
    ExpectSameRotation(child.rotation(), Quat::Euler(0, 0, 135));

    // The cached world values follow later changes of the parent.
    parent.setLocalPosition({0, 0, 0});
    // The positions were already read above, so these checks fail if a parent write leaves a
    // child's cached pose in place. The local (2, 0, 0) still maps to 4 units along the parent's
    // right.
    ExpectVec(child.position(), {0, 4, 0});
    parent.setLocalEulerAngles({0, 0, 0});
    ExpectVec(child.position(), {4, 0, 0});
}

TEST_F(TransformTest, ChangesReachDescendantsOnly) {
    Transform& a = Make("A");
    Transform& b = Make("B", &a);
    Transform& c = Make("C", &b);
    Transform& other = Make("Other");
    (void)c.position();
    // Clears the flags after setup so that only the write below can raise them.
    for (Transform* t : {&a, &b, &c, &other}) t->hasChanged = false;
    const uint64_t va = a.worldVersion(), vb = b.worldVersion(), vc = c.worldVersion(), vo = other.worldVersion();

    b.setLocalPosition({1, 0, 0});
    EXPECT_FALSE(a.hasChanged);
    EXPECT_TRUE(b.hasChanged);
    EXPECT_TRUE(c.hasChanged);
    EXPECT_FALSE(other.hasChanged);
    EXPECT_EQ(a.worldVersion(), va);
    EXPECT_GT(b.worldVersion(), vb);
    EXPECT_GT(c.worldVersion(), vc);
    EXPECT_EQ(other.worldVersion(), vo);

    // Reading does not count as a change; a second write does, even before any read.
    c.hasChanged = false;
    const uint64_t seen = c.worldVersion();
    (void)c.position();
    EXPECT_EQ(c.worldVersion(), seen);
    a.setLocalScale({2, 2, 2});
    a.setLocalScale({3, 3, 3});
    EXPECT_TRUE(c.hasChanged);
    // Both writes to the grandparent must count, although nothing was read between them.
    // Propagation that stops at nodes already marked out of date would advance the version only
    // once.
    EXPECT_GE(c.worldVersion(), seen + 2);
    // Only the last scale counts: b sits at 1 under a scale of 3, and c adds no offset.
    ExpectVec(c.position(), {3, 0, 0});
}

TEST_F(TransformTest, TranslateAndRotate) {
    Transform& t = Make("T");
    t.setLocalEulerAngles({0, 0, 90});
    t.Translate({1, 0, 0});  // along its own right, now world up
    ExpectVec(t.position(), {0, 1, 0});
    // The second argument selects world axes, so the object's 90 degree turn no longer affects the
    // move.
    t.Translate({1, 0, 0}, true);
    ExpectVec(t.position(), {1, 1, 0});

    // Single-axis spins add up exactly.
    t.setLocalEulerAngles({0, 0, 0});
    for (int i = 0; i < 3; ++i) t.Rotate({0, 0, 30});
    // Exact equality works only if spins about one axis add to the remembered angle; repeated
    // quaternion products would drift. Nine more steps reach 360, which wraps to 0.
    EXPECT_EQ(t.localEulerAngles().z, 90.f);
    for (int i = 0; i < 9; ++i) t.Rotate({0, 0, 30});
    EXPECT_EQ(t.localEulerAngles().z, 0.f);
    t.Rotate({0, 0, -45});
    EXPECT_EQ(t.localEulerAngles().z, 315.f);

    // General rotations: local post-multiplies, world pre-multiplies.
    Quat base = Quat::Euler(0, 90, 0), step = Quat::Euler(90, 0, 0);
    t.setLocalRotation(base);
    t.Rotate({90, 0, 0});
    ExpectSameRotation(t.localRotation(), base * step);
    t.setLocalRotation(base);
    t.Rotate({90, 0, 0}, true);
    ExpectSameRotation(t.localRotation(), step * base);

    // World-space rotation under a rotated parent rotates the world pose.
    Transform& parent = Make("P");
    Transform& child = Make("C", &parent);
    parent.setLocalEulerAngles({0, 90, 0});
    child.Rotate({0, 0, 90}, true);
    // The child starts with the parent's world rotation, and the world-space step goes on its
    // left.
    ExpectSameRotation(child.rotation(), Quat::Euler(0, 0, 90) * Quat::Euler(0, 90, 0));
}

// --- parenting -----------------------------------------------------------------------

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalValues) {
    Transform& parent = Make("P");
    parent.setLocalPosition({4, 0, 0});
    parent.setLocalEulerAngles({0, 0, 30});
    parent.setLocalScale({2, 4, 1});
    Transform& t = Make("T");
    t.setLocalPosition({1, 2, 0});
    t.setLocalEulerAngles({0, 0, 90});
    t.setLocalScale({4, 4, 1});

    t.SetParent(&parent);
    EXPECT_EQ(t.parent(), &parent);
    ExpectVec(t.position(), {1, 2, 0});
    ExpectSameRotation(t.rotation(), Quat::Euler(0, 0, 90));
    EXPECT_EQ(t.eulerAngles().z, 90.f);  // the world hint survives
    ExpectAngles(t.localEulerAngles(), {0, 0, 60});
    // World scale is divided by the parent's axis by axis, 4 / 2 and 4 / 4, without regard to the
    // 60 degrees between the two objects.
    ExpectVec(t.localScale(), {2, 1, 1});
    ExpectVec(t.lossyScale(), {4, 4, 1});

    // Back to the root: world values become local ones, the Euler value exact.
    t.SetParent(nullptr);
    EXPECT_EQ(t.parent(), nullptr);
    ExpectVec(t.localPosition(), {1, 2, 0});
    EXPECT_EQ(t.localEulerAngles().z, 90.f);
    ExpectVec(t.localScale(), {4, 4, 1});

    // Keeping local values moves the object with its new parent.
    t.SetParent(&parent, false);
    ExpectVec(t.localPosition(), {1, 2, 0});
    EXPECT_EQ(t.localEulerAngles().z, 90.f);
    // The kept local 90 now adds to the parent's 30.
    ExpectAngles(t.eulerAngles(), {0, 0, 120});
    ExpectVec(t.position(), parent.TransformPoint({1, 2, 0}));

    // Under a parent with zero scale on an axis that axis keeps its local scale.
    Transform& flat = Make("Flat");
    flat.setLocalScale({0, 1, 1});
    Transform& u = Make("U");
    u.setLocalScale({3, 3, 1});
    u.SetParent(&flat);
    // Keeping the world scale would mean dividing by 0 on x, so the local 3 stays there.
    ExpectVec(u.localScale(), {3, 3, 1});
}

TEST_F(TransformTest, SetParentUpdatesChildListsAndRoots) {
    Transform& a = Make("A");
    Transform& b = Make("B");
    Transform& c = Make("C");
    EXPECT_EQ(Names(w.roots()), (std::vector<std::string>{"A", "B", "C"}));

    c.SetParent(&a);
    b.SetParent(&a);
    EXPECT_EQ(Names(w.roots()), (std::vector<std::string>{"A"}));
    // Children are listed in the order they were attached, not created: C came first.
    EXPECT_EQ(Names(a.children()), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(a.childCount(), 2);
    EXPECT_EQ(a.GetChild(1), &b);

    b.SetParent(&c);
    EXPECT_EQ(Names(a.children()), (std::vector<std::string>{"C"}));
    EXPECT_EQ(b.root(), &a);
    EXPECT_TRUE(b.IsChildOf(&a));
    // An object counts as a child of itself, while a null parent never matches.
    EXPECT_TRUE(b.IsChildOf(&b));
    EXPECT_FALSE(a.IsChildOf(&b));
    EXPECT_FALSE(b.IsChildOf(nullptr));

    c.SetParent(nullptr);
    // A detached object goes to the end of the roots and takes its own children along, so b's root
    // changes too.
    EXPECT_EQ(Names(w.roots()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(a.childCount(), 0);
    EXPECT_EQ(b.root(), &c);
}

TEST_F(TransformTest, SetParentRejectsCyclesAndMixing) {
    Transform& a = Make("A");
    Transform& b = Make("B", &a);
    Transform& c = Make("C", &b);
    LogCapture log;

    a.SetParent(&c);
    EXPECT_TRUE(log.ContainsError("'A'"));
    a.SetParent(&a);
    // One line for the cycle through c and one for self-parenting. A refused call logs an error
    // and leaves parents, child lists and roots as they were.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(c.parent(), &b);
    EXPECT_EQ(Names(w.roots()), (std::vector<std::string>{"A"}));
    EXPECT_EQ(c.childCount(), 0);

    World other;
    Transform& stranger = other.CreateGameObject("Stranger")->transform();
    log.Clear();
    stranger.SetParent(&a);
    EXPECT_TRUE(log.ContainsError("different worlds"));
    EXPECT_EQ(stranger.parent(), nullptr);
    EXPECT_EQ(a.childCount(), 1);

    Transform& tmpl = w.CreateTemplateObject("Template", nullptr)->transform();
    Transform& tmplChild = w.CreateTemplateObject("TemplateChild", &tmpl)->transform();
    log.Clear();
    tmpl.SetParent(&a);
    c.SetParent(&tmpl);
    // Mixing is refused both ways: a template under a scene object and a scene object under a
    // template.
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.ContainsError("template"));
    EXPECT_EQ(tmpl.parent(), nullptr);
    EXPECT_EQ(c.parent(), &b);

    // Template objects move among themselves; a template root never joins the scene roots.
    tmplChild.SetParent(nullptr);
    EXPECT_EQ(tmpl.childCount(), 0);
    EXPECT_EQ(Names(w.roots()), (std::vector<std::string>{"A"}));
    tmplChild.SetParent(&tmpl);
    EXPECT_EQ(tmpl.GetChild(0), &tmplChild);
    // The count is unchanged since the refusals, so moves between templates log nothing.
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(TransformTest, ActivationFollowsNewHierarchy) {
    GameObject* hidden = w.CreateGameObject("Hidden");
    hidden->SetActive(false);
    Transform& shown = Make("Shown");
    GameObject* item = w.CreateGameObject("Item");
    auto* probe = item->AddComponent<ActivationProbe>();
    // Adding the component to an active object enables it at once. The later totals build on this
    // 1, so the test stops here if it fails.
    ASSERT_EQ(probe->enables, 1);

    item->transform().SetParent(&hidden->transform());
    EXPECT_FALSE(item->activeInHierarchy());
    // The item was not switched off itself; an inactive ancestor is enough to trigger the message.
    EXPECT_EQ(probe->disables, 1);

    item->transform().SetParent(&shown);
    EXPECT_TRUE(item->activeInHierarchy());
    EXPECT_EQ(probe->enables, 2);

    item->transform().SetParent(nullptr);  // active to active: no message
    EXPECT_EQ(probe->enables, 2);
    EXPECT_EQ(probe->disables, 1);
}

// --- order and lookup ---------------------------------------------------------------

TEST_F(TransformTest, SiblingOrderForChildrenAndRoots) {
    Transform& p = Make("P");
    Transform& a = Make("A", &p);
    Transform& b = Make("B", &p);
    Transform& c = Make("C", &p);
    EXPECT_EQ(c.GetSiblingIndex(), 2);

    c.SetAsFirstSibling();
    EXPECT_EQ(Names(p.children()), (std::vector<std::string>{"C", "A", "B"}));
    c.SetAsLastSibling();
    EXPECT_EQ(Names(p.children()), (std::vector<std::string>{"A", "B", "C"}));
    // The index is the final position, counted with the moved object already taken out: A leaves
    // [B, C] and lands between them.
    a.SetSiblingIndex(1);
    EXPECT_EQ(Names(p.children()), (std::vector<std::string>{"B", "A", "C"}));
    b.SetSiblingIndex(99);  // clamped
    EXPECT_EQ(Names(p.children()), (std::vector<std::string>{"A", "C", "B"}));
    b.SetSiblingIndex(-5);
    EXPECT_EQ(Names(p.children()), (std::vector<std::string>{"B", "A", "C"}));

    Transform& q = Make("Q");
    Transform& r = Make("R");
    // Roots are numbered among themselves; P's three children do not count.
    EXPECT_EQ(q.GetSiblingIndex(), 1);
    r.SetAsFirstSibling();
    EXPECT_EQ(Names(w.roots()), (std::vector<std::string>{"R", "P", "Q"}));
    EXPECT_EQ(p.GetSiblingIndex(), 1);
    r.SetAsLastSibling();
    EXPECT_EQ(Names(w.roots()), (std::vector<std::string>{"P", "Q", "R"}));
}

TEST_F(TransformTest, FindByRelativePath) {
    Transform& root = Make("Root");
    Transform& panel = Make("Panel", &root);
    Transform& first = Make("Button", &panel);
    Make("Button", &panel);
    Transform& label = Make("Label", &first);
    Transform& inactive = Make("Off", &root);
    inactive.gameObject().SetActive(false);

    EXPECT_EQ(root.Find("Panel"), &panel);
    EXPECT_EQ(root.Find("Panel/Button"), &first);  // first match
    EXPECT_EQ(root.Find("Panel/Button/Label"), &label);
    EXPECT_EQ(root.Find("Off"), &inactive);  // inactive objects are found too
    EXPECT_EQ(panel.Find("Button/Label"), &label);
    EXPECT_EQ(root.Find("Label"), nullptr);  // children only, not any depth
    EXPECT_EQ(root.Find("Panel/Missing"), nullptr);
    // A trailing slash leaves an empty last name, which matches no child. An empty path likewise
    // gives null, not the starting object.
    EXPECT_EQ(root.Find("Panel/"), nullptr);
    EXPECT_EQ(root.Find(""), nullptr);
}

TEST_F(TransformTest, ReflectedFieldsAreTheLocalValues) {
    const TypeInfo& ti = Transform::StaticType();
    const FieldInfo* rot = ti.FindField("rotation");
    const FieldInfo* pos = ti.FindField("position");
    const FieldInfo* world = ti.FindField("worldPosition");
    ASSERT_TRUE(rot && pos && world);
    EXPECT_TRUE(rot->serialized);
    EXPECT_FALSE(world->serialized);
    // The world position is exposed for reading only, so it has no setter to call.
    EXPECT_FALSE(world->set);

    Transform& parent = Make("P");
    parent.setLocalPosition({10, 0, 0});
    Transform& t = Make("T", &parent);
    Vec3 angles{0, 0, -90}, p{1, 2, 3}, out;
    // Values pass by address, so the caller must supply the field's own type. For rotation that is
    // a Vec3 of Euler degrees, not a Quat, and it is normalised as by the normal setter: -90 reads
    // 270.
    rot->set(static_cast<Object*>(&t), &angles);
    pos->set(static_cast<Object*>(&t), &p);
    EXPECT_EQ(t.localEulerAngles().z, 270.f);
    rot->get(static_cast<Object*>(&t), &out);
    EXPECT_EQ(out.z, 270.f);
    world->get(static_cast<Object*>(&t), &out);
    ExpectVec(out, {11, 2, 3});
}
