// Trigger and collision messages: which pairs report, when, to whom, and what
// handlers may do while they run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace eng;

namespace {

// Runs small scenes of colliders in fixed steps and compares the messages their scripts receive,
// by text, number and order. Make gives each object a ContactRecorder, whose handlers add an entry
// to the shared g_log and then run the test's optional action, so an action can change the scene
// in the middle of dispatch. Between steps the tests move, disable or destroy objects, then
// compare the log whole or count entries in it. SetUp empties the log, and tests clear it again
// between phases. Two parameterised suites run one body over a table of cases.
std::vector<std::string> g_log;

// Logs every contact message as "<receiver>.<message>(<other>)"; an optional
// action runs inside the handler.
class ContactRecorder : public MonoBehaviour {
    ENG_CLASS(ContactRecorder, MonoBehaviour)
public:
    std::function<void(const std::string& message, Collider2D& other)> action;
    // -1 stands for "no handler has run yet", since a real step is not negative.
    float deltaSeen = -1;
    float fixedDeltaSeen = -1;
    // Holds a copy, because the message's argument belongs to the caller. Enter, stay and exit all
    // overwrite it, so it shows just the latest one.
    Collision2D lastCollision;

    // Reads deltaTime and not a fixed-step value, to record what an ordinary script would see
    // during a fixed update.
    void FixedUpdate() override { fixedDeltaSeen = Time::deltaTime(); }
    void OnTriggerEnter2D(Collider2D& o) override { Record("TriggerEnter", o); }
    void OnTriggerStay2D(Collider2D& o) override { Record("TriggerStay", o); }
    void OnTriggerExit2D(Collider2D& o) override { Record("TriggerExit", o); }
    // The collision is stored before Record runs, so that an action called from there already
    // finds it.
    void OnCollisionEnter2D(const Collision2D& c) override { lastCollision = c; Record("CollisionEnter", *c.collider); }
    void OnCollisionStay2D(const Collision2D& c) override { lastCollision = c; Record("CollisionStay", *c.collider); }
    void OnCollisionExit2D(const Collision2D& c) override { lastCollision = c; Record("CollisionExit", *c.collider); }

private:
    void Record(const std::string& what, Collider2D& other) {
        // The entry is written before the action runs. Messages that the action causes therefore
        // come after it in the log, and the other object's name is read before the action can
        // change or destroy anything.
        g_log.push_back(gameObject().name + "." + what + "(" + other.gameObject().name + ")");
        deltaSeen = Time::deltaTime();
        if (action) action(what, other);
    }
};

int Count(const std::string& entry) {
    int n = 0;
    // The comparison binds tighter than +=, so each equal entry adds 1 and each different one 0.
    for (const auto& e : g_log) n += e == entry;
    return n;
}

// None means that no Rigidbody2D is added at all, which is a different case from a body of type
// Static.
enum class Body { None, Static, Kinematic, Dynamic };

class PhysicsContactTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // Gravity is static and outlives the world of one test, so it is set before and after each
        // test.
        Physics2D::gravity = {0, -9.81f};
    }
    void TearDown() override { Physics2D::gravity = {0, -9.81f}; }

    // A unit box with a recorder; bodies other than None get a Rigidbody2D without gravity.
    GameObject* Make(const std::string& name, Vec2 pos, bool trigger, Body body = Body::None) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().setPosition(pos);
        if (body != Body::None) {
            auto* rb = go->AddComponent<Rigidbody2D>();
            rb->setGravityScale(0);
            rb->setBodyType(body == Body::Static ? RigidbodyType2D::Static
                            : body == Body::Kinematic ? RigidbodyType2D::Kinematic
                                                      : RigidbodyType2D::Dynamic);
        }
        go->AddComponent<BoxCollider2D>()->setIsTrigger(trigger);
        go->AddComponent<ContactRecorder>();
        return go;
    }
    void Steps(int n) {
        // One tick of 0.02 s is exactly one fixed step, so the counts below can be read as steps.
        for (int i = 0; i < n; ++i) world.Tick(0.02);
    }

    World world;
};

// Describes both sides of one pair: whether the collider is a trigger and which body, if any, its
// object has.
struct PairCase {
    const char* name;
    bool aTrigger;
    Body aBody;
    bool bTrigger;
    Body bBody;
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class TriggerPairs : public PhysicsContactTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairs, EnterStayExitWhateverTheBodies) {
    const PairCase& pc = GetParam();
    GameObject* a = Make("A", {0, 0}, pc.aTrigger, pc.aBody);
    // The boxes are one unit wide, so centres 3 apart leave a gap of 2 and nothing may be reported
    // yet.
    GameObject* b = Make("B", {3, 0}, pc.bTrigger, pc.bBody);
    Steps(2);
    EXPECT_TRUE(g_log.empty());

    b->transform().setPosition({0.5f, 0});  // moved by its transform
    Steps(1);
    // Both sides are told in the same step. In the logs compared whole in these tests, the object
    // made first hears first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.TriggerEnter(B)", "B.TriggerEnter(A)"}));

    g_log.clear();
    Steps(3);
    // The step that sent the enter sends no stay. The three steps after it give one stay per side,
    // 6 entries in all.
    EXPECT_EQ(Count("A.TriggerStay(B)"), 3);
    EXPECT_EQ(Count("B.TriggerStay(A)"), 3);
    EXPECT_EQ(g_log.size(), 6u);

    g_log.clear();
    a->transform().setPosition({-5, 0});
    // The second step shows that the exit is sent once and not repeated while the boxes stay
    // apart.
    Steps(2);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.TriggerExit(B)", "B.TriggerExit(A)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerPairs,
    ::testing::Values(PairCase{"TriggerTriggerNoBodies", true, Body::None, true, Body::None},
                      PairCase{"TriggerSolidNoBodies", true, Body::None, false, Body::None},
                      PairCase{"SolidStaticBodyTrigger", false, Body::Static, true, Body::None},
                      PairCase{"KinematicTriggerStaticSolid", true, Body::Kinematic, false, Body::Static},
                      PairCase{"DynamicTriggerKinematicTrigger", true, Body::Dynamic, true, Body::Kinematic},
                      PairCase{"DynamicSolidTrigger", false, Body::Dynamic, true, Body::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContactTest, TouchingEdgesAreNoOverlap) {
    Make("A", {0, 0}, true);
    Make("B", {1, 0}, true);  // shares the edge x = 0.5
    Steps(2);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(PhysicsContactTest, StayOncePerStepAndNoneAtTimeScaleZero) {
    Make("A", {0, 0}, true);
    Make("B", {0.2f, 0}, true);
    world.Tick(0.06);  // three fixed steps in one frame
    EXPECT_EQ(Count("A.TriggerEnter(B)"), 1);
    // Of the three steps the first sends the enter and the other two a stay each. Messages go with
    // the steps, not with the frames.
    EXPECT_EQ(Count("A.TriggerStay(B)"), 2);
    EXPECT_EQ(Physics2D::stepCount(), 3);

    g_log.clear();
    Time::setTimeScale(0);
    for (int i = 0; i < 5; ++i) world.Tick(1.0 / 60);
    EXPECT_TRUE(g_log.empty());
    EXPECT_EQ(Physics2D::stepCount(), 3);
    // The time scale is global, so leaving it at 0 would freeze the tests that follow.
    Time::setTimeScale(1);
}

TEST_F(PhysicsContactTest, FrameTimeInsideHandlersAndFixedUpdateIsTheFixedStep) {
    GameObject* a = Make("A", {0, 0}, true);
    Make("B", {0.2f, 0}, true);
    // Four frames of 1/60 s make 0.067 s, enough for three fixed steps, so the recorder has run by
    // now. Afterwards deltaTime must be back at the frame's own length, as the last check shows.
    for (int i = 0; i < 4; ++i) world.Tick(1.0 / 60);
    auto* rec = a->GetComponent<ContactRecorder>();
    EXPECT_FLOAT_EQ(rec->deltaSeen, 0.02f);
    EXPECT_FLOAT_EQ(rec->fixedDeltaSeen, 0.02f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.f / 60);
}

TEST_F(PhysicsContactTest, DisabledScriptsHearDisabledCollidersAndInactiveObjectsDoNot) {
    GameObject* a = Make("A", {0, 0}, true);
    // Only the script is switched off; its collider stays active, so A still hears. C has its
    // collider disabled and D is inactive, so neither may appear, although both would overlap A. B
    // is solid and without a body.
    a->GetComponent<ContactRecorder>()->setEnabled(false);
    Make("B", {0.3f, 0}, false);
    GameObject* c = Make("C", {-0.3f, 0}, false);
    c->GetComponent<BoxCollider2D>()->setEnabled(false);
    GameObject* d = Make("D", {0, 0.3f}, false);
    d->SetActive(false);
    Steps(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.TriggerEnter(B)", "B.TriggerEnter(A)"}));
}

TEST_F(PhysicsContactTest, MessagesReachTheBodysObjectForAChildCollider) {
    GameObject* parent = world.CreateGameObject("Parent");
    auto* rb = parent->AddComponent<Rigidbody2D>();
    rb->setBodyType(RigidbodyType2D::Kinematic);
    parent->AddComponent<ContactRecorder>();
    GameObject* child = world.CreateGameObject("Child", &parent->transform());
    child->AddComponent<BoxCollider2D>()->setIsTrigger(true);
    child->AddComponent<ContactRecorder>();
    Make("Zone", {0.4f, 0}, true);
    Steps(1);
    EXPECT_EQ(Count("Parent.TriggerEnter(Zone)"), 1);
    EXPECT_EQ(Count("Child.TriggerEnter(Zone)"), 1);
    // The child's collider belongs to the parent's body, so both objects hear of the zone. The
    // zone itself is told of the object that holds the collider, the child, and not of the body's
    // object.
    EXPECT_EQ(Count("Zone.TriggerEnter(Child)"), 1);
}

// One way to end a running pair and, where there is one, the way to undo it.
struct EndCase {
    const char* name;
    std::function<void(GameObject&)> end;
    std::function<void(GameObject&)> restart;  // null when it cannot come back
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndingAPair : public PhysicsContactTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndingAPair, GivesTheOtherSideAnExitAndComingBackAnEnter) {
    const EndCase& ec = GetParam();
    Make("A", {0, 0}, true);
    GameObject* b = Make("B", {0.5f, 0}, false);
    Steps(2);
    g_log.clear();

    ec.end(*b);
    // A tick of zero length adds no physics step, so the exit must come from the change itself or
    // from the end of the frame. B hears nothing, even where its script lives on, as with a
    // disabled collider.
    world.Tick(0);  // end of frame: deferred destroys happen here
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.TriggerExit(B)"}));
    g_log.clear();
    // Two ordinary steps must add nothing: no second exit and no late message for the side that
    // went away.
    Steps(2);
    EXPECT_TRUE(g_log.empty());

    // A destroyed object or collider cannot return, so those cases end here.
    if (!ec.restart) return;
    ec.restart(*b);
    EXPECT_TRUE(g_log.empty());  // the enter waits for the next step
    Steps(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.TriggerEnter(B)", "B.TriggerEnter(A)"}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, EndingAPair,
    ::testing::Values(
        EndCase{"DisableCollider", [](GameObject& g) { g.GetComponent<BoxCollider2D>()->setEnabled(false); },
                [](GameObject& g) { g.GetComponent<BoxCollider2D>()->setEnabled(true); }},
        EndCase{"DeactivateObject", [](GameObject& g) { g.SetActive(false); }, [](GameObject& g) { g.SetActive(true); }},
        EndCase{"DeactivateParent",
                [](GameObject& g) {
                    // The box becomes a child of a new object, and only that parent is
                    // deactivated, so the collider is lost through the hierarchy. Restart finds
                    // the parent again through the box's transform.
                    GameObject* p = g.world().CreateGameObject("P");
                    g.transform().SetParent(&p->transform());
                    p->SetActive(false);
                },
                [](GameObject& g) { g.transform().parent()->gameObject().SetActive(true); }},
        EndCase{"DestroyObject", [](GameObject& g) { Destroy(&g); }, nullptr},
        EndCase{"DestroyCollider", [](GameObject& g) { Destroy(g.GetComponent<BoxCollider2D>()); }, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsContactTest, AHandlerEndingThePairSendsTheExitOnlyToWhoHeardTheEnter) {
    GameObject* a = Make("A", {0, 0}, true);
    GameObject* b = Make("B", {0.5f, 0}, false);
    a->GetComponent<ContactRecorder>()->action = [b](const std::string& m, Collider2D&) {
        // A hears first, so B's collider goes while B's own enter is still due. B must then get
        // neither the enter nor an exit, while A, which did hear the enter, gets its exit.
        if (m == "TriggerEnter") b->GetComponent<BoxCollider2D>()->setEnabled(false);
    };
    Steps(3);
    EXPECT_EQ(g_log, (std::vector<std::string>{"A.TriggerEnter(B)", "A.TriggerExit(B)"}));
}

TEST_F(PhysicsContactTest, HandlersMayDestroyReparentAndChangeBodies) {
    GameObject* zone = Make("Zone", {0, 0}, true);
    GameObject* a = Make("A", {0.2f, 0}, false, Body::Dynamic);
    GameObject* b = Make("B", {-0.2f, 0}, false, Body::Kinematic);
    GameObject* c = Make("C", {0, 0.2f}, true);
    // The action captures the local pointers by reference, which holds because it runs only inside
    // the ticks below, while they are still in scope. Each branch changes the pair being reported:
    // body type and trigger flag for A, parent and body for B, destruction for C.
    zone->GetComponent<ContactRecorder>()->action = [&](const std::string& m, Collider2D& other) {
        if (m != "TriggerEnter") return;
        GameObject& o = other.gameObject();
        if (&o == a) {
            other.attachedRigidbody()->setBodyType(RigidbodyType2D::Static);
            other.setIsTrigger(true);
        } else if (&o == b) {
            o.transform().SetParent(&zone->transform());
            Destroy(other.attachedRigidbody());
        } else if (&o == c) {
            Destroy(&o);
            o.AddComponent<CircleCollider2D>();  // a collider added to an object about to go
        }
    };
    // The first of the six steps sends the enters, which leaves five for stays. Asking for at
    // least 4 allows one of them to pass while a changed pair settles.
    for (int i = 0; i < 6; ++i) world.Tick(0.02);
    EXPECT_EQ(Count("Zone.TriggerEnter(A)"), 1);
    EXPECT_EQ(Count("Zone.TriggerEnter(B)"), 1);
    EXPECT_EQ(Count("Zone.TriggerEnter(C)"), 1);
    // The circle added to C while it was waiting to be destroyed must not make a pair of its own,
    // so C has one enter and one exit.
    EXPECT_EQ(Count("Zone.TriggerExit(C)"), 1);  // destroyed at the end of that frame
    // A became a trigger: the solid-trigger pair ends and a trigger-trigger pair (same key, now both triggers) stays.
    EXPECT_GE(Count("Zone.TriggerStay(A)"), 4);
    EXPECT_GE(Count("Zone.TriggerStay(B)"), 4);
    EXPECT_EQ(a->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Static);
}

TEST_F(PhysicsContactTest, CollisionEnterStayExitWithContactsAndImpactVelocity) {
    GameObject* ground = world.CreateGameObject("Ground");
    ground->AddComponent<BoxCollider2D>()->setSize({10, 1});
    ground->AddComponent<ContactRecorder>();
    GameObject* box = Make("Box", {0, 2}, false, Body::Dynamic);
    box->GetComponent<Rigidbody2D>()->setGravityScale(1);

    int steps = 0;
    // The box falls one unit, from a bottom edge at 1.5 to the ground's top at 0.5, which takes
    // about 0.45 s or 23 steps. The limit of 200 ends the loop if no contact comes, and the ASSERT
    // then reports it.
    while (Count("Box.CollisionEnter(Ground)") == 0 && steps < 200) {
        Steps(1);
        ++steps;
    }
    ASSERT_EQ(Count("Box.CollisionEnter(Ground)"), 1);
    EXPECT_EQ(Count("Ground.CollisionEnter(Box)"), 1);
    // A reference to the recorder's field, not a copy: the next step would overwrite it with a
    // stay, so these checks come before any further stepping.
    const Collision2D& hit = box->GetComponent<ContactRecorder>()->lastCollision;
    // Seen from the receiver, collider, gameObject and rigidbody name the other side, and the
    // fields starting with "other" name the receiver's own parts. The ground has no body, so
    // rigidbody is null.
    EXPECT_EQ(hit.collider, ground->GetComponent<BoxCollider2D>());
    EXPECT_EQ(hit.otherCollider, box->GetComponent<BoxCollider2D>());
    EXPECT_EQ(hit.gameObject, ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.otherRigidbody, box->GetComponent<Rigidbody2D>());
    // Falling about 1 unit gives roughly sqrt(2 g h) = 4.4 units/s of impact speed.
    EXPECT_GT(hit.relativeVelocity.y, 3.5f);
    EXPECT_LT(hit.relativeVelocity.y, 5.5f);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1.f, 1e-4f);  // from the ground up to the box
    const Collision2D& seen = ground->GetComponent<ContactRecorder>()->lastCollision;
    // The ground sees the same impact mirrored. For the box the value is the ground's velocity
    // minus its own, 0 - (-4.4), so it is positive although the box falls; for the ground both the
    // velocity and the normal change sign.
    EXPECT_LT(seen.relativeVelocity.y, -3.5f);
    EXPECT_NEAR(seen.contacts[0].normal.y, -1.f, 1e-4f);

    // Resting: stays every step, also once the body has gone to sleep.
    g_log.clear();
    Steps(150);
    EXPECT_TRUE(box->GetComponent<Rigidbody2D>()->IsSleeping());
    // One stay for each of the 150 steps, although the body fell asleep on the way. The 5 steps
    // after that are counted separately, with the body asleep from the start.
    EXPECT_EQ(Count("Box.CollisionStay(Ground)"), 150);
    g_log.clear();
    Steps(5);
    EXPECT_EQ(Count("Box.CollisionStay(Ground)"), 5);
    EXPECT_EQ(Count("Ground.CollisionStay(Box)"), 5);

    g_log.clear();
    // The ground is moved away under a sleeping box; the exit must still come in the very next
    // step.
    ground->transform().setPosition({0, -10});
    Steps(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Ground.CollisionExit(Box)", "Box.CollisionExit(Ground)"}));
}

TEST_F(PhysicsContactTest, RebuildingShapesAndTurningTriggersKeepPairsHonest) {
    GameObject* ground = world.CreateGameObject("Ground");
    ground->AddComponent<BoxCollider2D>()->setSize({10, 1});
    ground->AddComponent<ContactRecorder>();
    // The box's bottom edge starts exactly on the ground's top, at 0.5. The 40 steps let it
    // settle, and a single enter shows that it did not bounce in and out of contact.
    GameObject* box = Make("Box", {0, 1}, false, Body::Dynamic);
    box->GetComponent<Rigidbody2D>()->setGravityScale(1);
    Steps(40);
    ASSERT_EQ(Count("Box.CollisionEnter(Ground)"), 1);

    // A scale tween rebuilds the shape every step; the contact carries on.
    g_log.clear();
    for (int i = 0; i < 10; ++i) {
        // The width grows from 1.00 to 1.09. Ten stays and no exit show that the pair outlives the
        // shape it was made with.
        box->transform().setLocalScale({1.f + 0.01f * static_cast<float>(i), 1, 1});
        Steps(1);
    }
    EXPECT_EQ(Count("Box.CollisionStay(Ground)"), 10);
    EXPECT_EQ(Count("Box.CollisionExit(Ground)"), 0);

    // Becoming a trigger ends the collision; the box then sinks into the ground.
    g_log.clear();
    box->GetComponent<BoxCollider2D>()->setIsTrigger(true);
    // The first step sends only the two collision exits, because the resting box merely touches
    // the ground. The trigger enters follow within two more steps, once it has sunk in far enough
    // to overlap.
    Steps(1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"Ground.CollisionExit(Box)", "Box.CollisionExit(Ground)"}));
    Steps(2);
    EXPECT_EQ(Count("Box.TriggerEnter(Ground)"), 1);
    EXPECT_EQ(Count("Ground.TriggerEnter(Box)"), 1);
}

TEST_F(PhysicsContactTest, BodyTypeChangesKeepATouchingPairGoing) {
    // A heavy dynamic ground held in place by its constraints, so that a
    // kinematic box still collides with it.
    GameObject* ground = Make("Ground", {0, 0}, false, Body::Dynamic);
    ground->GetComponent<BoxCollider2D>()->setSize({10, 1});
    ground->GetComponent<Rigidbody2D>()->setConstraints(RigidbodyConstraints2D::FreezeAll);
    ground->GetComponent<Rigidbody2D>()->setMass(1000);
    GameObject* box = Make("Box", {0, 1}, false, Body::Dynamic);
    auto* rb = box->GetComponent<Rigidbody2D>();
    rb->setGravityScale(1);
    Steps(40);
    ASSERT_EQ(Count("Box.CollisionEnter(Ground)"), 1);
    g_log.clear();
    rb->setBodyType(RigidbodyType2D::Kinematic);
    Steps(3);
    // Three steps as kinematic and three as dynamic must give 6 stays without a gap. A pair
    // dropped and made anew at either change would show up as an exit or a missing stay.
    rb->setBodyType(RigidbodyType2D::Dynamic);
    Steps(3);
    EXPECT_EQ(Count("Box.CollisionExit(Ground)"), 0);
    EXPECT_EQ(Count("Box.CollisionStay(Ground)"), 6);
}

// Part lies right on top of A but shares its body, and B's box and circle share an object without
// a body. B stands 5 units away, so that no message can come from A meeting B.
TEST_F(PhysicsContactTest, PartsOfOneBodyOrObjectDoNotMeet) {
    GameObject* a = Make("A", {0, 0}, true, Body::Kinematic);
    GameObject* part = world.CreateGameObject("Part", &a->transform());
    part->AddComponent<BoxCollider2D>();
    GameObject* b = Make("B", {5, 0}, true);
    b->AddComponent<CircleCollider2D>();  // a second collider on the same body-less object
    Steps(2);
    EXPECT_TRUE(g_log.empty());
}

}  // namespace

ENG_REFLECT(ContactRecorder) {}
