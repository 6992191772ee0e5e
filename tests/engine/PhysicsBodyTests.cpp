// Rigid bodies: gravity, forces with an explicit mass, constraints, body type
// changes, and the exchange of poses with the transforms.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace eng;

namespace {

// The expected values below assume that one Tick of this length runs exactly one physics step.
constexpr float kStep = 0.02f;
constexpr float kG = 9.81f;

// Gives every test its own world. Gravity is static and shared beyond it, and some tests set it to
// zero, so it is restored both before and after each test to keep the change from leaking into
// others.
class PhysicsBodyTest : public ::testing::Test {
protected:
    void SetUp() override { Physics2D::gravity = {0, -kG}; }
    void TearDown() override { Physics2D::gravity = {0, -kG}; }

    // The box is added before the body, so the body takes over a collider that already exists.
    Rigidbody2D* Body(const std::string& name, Vec2 pos = {}) {
        GameObject* go = world.CreateGameObject(name);
        go->transform().setPosition(pos);
        go->AddComponent<BoxCollider2D>();
        return go->AddComponent<Rigidbody2D>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kStep);
    }

    World world;
};

TEST_F(PhysicsBodyTest, GravityScaleSetsTheFall) {
    for (float scale : {1.f, 0.f, 0.5f, -1.f}) {
        Rigidbody2D* rb = Body("Faller", {100 * scale, 0});  // apart, so they never touch
        rb->setGravityScale(scale);
        Steps(10);
        // Box2D integrates the speed first, then the position, once per step.
        EXPECT_NEAR(rb->velocity().y, -kG * scale * kStep * 10, 1e-4f) << scale;
        // After step n the speed is n * g * dt, so ten steps add up to (1 + 2 + ... + 10) = 55
        // times g * dt^2, about 0.216 at scale 1.
        EXPECT_NEAR(rb->transform().position().y, -kG * scale * kStep * kStep * 55, 1e-4f) << scale;
        Destroy(&rb->gameObject());
        // A tick of zero length lets the destruction go through without advancing the simulation.
        world.Tick(0);
    }
}

TEST_F(PhysicsBodyTest, TypeAndGravityChangesTakeEffectAtOnce) {
    Rigidbody2D* rb = Body("Body");
    Steps(5);
    const float v = rb->velocity().y;
    rb->setGravityScale(0);
    Steps(5);
    EXPECT_FLOAT_EQ(rb->velocity().y, v);

    // Turning static drops the speed at once, before any step, and gravity set afterwards must not
    // move the body.
    rb->setBodyType(RigidbodyType2D::Static);
    EXPECT_TRUE(rb->velocity() == Vec2{});
    const Vec3 parked = rb->transform().position();
    rb->setGravityScale(1);
    Steps(5);
    EXPECT_TRUE(rb->transform().position() == parked);

    rb->setBodyType(RigidbodyType2D::Kinematic);  // no gravity, moves by its velocity
    rb->setVelocity({1, 0});
    Steps(5);
    EXPECT_NEAR(rb->transform().position().x, parked.x + 5 * kStep, 1e-5f);
    EXPECT_NEAR(rb->transform().position().y, parked.y, 1e-5f);

    rb->setBodyType(RigidbodyType2D::Dynamic);
    // Clears the kinematic speed first, so that one step leaves exactly -g * dt, about -0.196.
    rb->setVelocity({});
    Steps(1);
    EXPECT_NEAR(rb->velocity().y, -kG * kStep, 1e-5f);
}

TEST_F(PhysicsBodyTest, ForcesChangeTheSpeedByForceTimesStepOverMass) {
    Physics2D::gravity = {};
    for (float mass : {1.f, 2.f, 0.5f}) {
        Rigidbody2D* rb = Body("Pushed");
        rb->setMass(mass);
        rb->AddForce({10, 0});
        rb->AddForce({10, 5});  // added up until the step
        Steps(1);
        // The forces along x add up to 20, and 20 * 0.02 is 0.4: mass 2 gives a speed of 0.2 and
        // mass 0.5 gives 0.8.
        EXPECT_NEAR(rb->velocity().x, 20 * kStep / mass, 1e-5f) << mass;
        EXPECT_NEAR(rb->velocity().y, 5 * kStep / mass, 1e-5f) << mass;
        Steps(1);  // the sum was used up
        EXPECT_NEAR(rb->velocity().x, 20 * kStep / mass, 1e-5f) << mass;
        Destroy(&rb->gameObject());
        world.Tick(0);
    }
    // The shape's size does not change the mass.
    Rigidbody2D* big = Body("Big");
    // The box has an area of 100, yet a force of 1 still gives a speed of 0.02, as for mass 1.
    big->GetComponent<BoxCollider2D>()->setSize({10, 10});
    big->AddForce({1, 0});
    Steps(1);
    EXPECT_NEAR(big->velocity().x, kStep, 1e-6f);
    // Kinematic bodies ignore forces.
    big->setBodyType(RigidbodyType2D::Kinematic);
    big->setVelocity({});
    big->AddForce({100, 0});
    Steps(1);
    EXPECT_TRUE(big->velocity() == Vec2{});
}

TEST_F(PhysicsBodyTest, ConstraintsFreezeAxesAndRotation) {
    struct Case {
        int constraints;
        bool xMoves, yMoves, turns;
    } cases[] = {
        {RigidbodyConstraints2D::None, true, true, true},
        {RigidbodyConstraints2D::FreezePositionX, false, true, true},
        {RigidbodyConstraints2D::FreezePositionY, true, false, true},
        {RigidbodyConstraints2D::FreezeRotation, true, true, false},
        {RigidbodyConstraints2D::FreezeAll, false, false, false},
    };
    float x = 0;
    for (const auto& c : cases) {
        Rigidbody2D* rb = Body("Constrained", {x, 0});
        rb->setConstraints(c.constraints);
        rb->setVelocity({5, 0});
        rb->setAngularVelocity(90);
        // Five steps are 0.1 s: a free body moves 0.5 in x, falls 15 * g * dt^2 = 0.059 and turns
        // 9 degrees. The limits of 0.1, 0.01 and 1 below lie well under these and well above
        // rounding.
        Steps(5);
        const Vec3 p = rb->transform().position();
        EXPECT_EQ(std::fabs(p.x - x) > 0.1f, c.xMoves) << c.constraints;
        EXPECT_EQ(std::fabs(p.y) > 0.01f, c.yMoves) << c.constraints;
        const float z = rb->transform().eulerAngles().z;
        // Angles are read in [0, 360), so a tiny negative turn shows up just below 360; both ends
        // count as not turned.
        EXPECT_EQ(z > 1 && z < 359, c.turns) << c.constraints << " z " << z;
        EXPECT_EQ(rb->freezeRotation(), !c.turns);
        // Spacing the bodies 100 apart keeps them from colliding, since earlier ones stay in the
        // world.
        x += 100;
    }
    Rigidbody2D* rb = Body("Toggled", {x, 0});
    rb->setFreezeRotation(true);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::FreezeRotation);
    rb->setFreezeRotation(false);
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints2D::None);
}

TEST_F(PhysicsBodyTest, TransformWritesTeleportAndChildCollidersRideAlong) {
    Rigidbody2D* rb = Body("Body");
    GameObject* child = world.CreateGameObject("Handle", &rb->transform());
    child->transform().setLocalPosition({2, 0});
    child->AddComponent<CircleCollider2D>()->setRadius(0.25f);
    Steps(3);
    // A collider on a child without a body of its own belongs to the parent's body.
    EXPECT_EQ(child->GetComponent<Collider2D>()->attachedRigidbody(), rb);

    rb->transform().setPosition({10, 10});
    const float speed = rb->velocity().y;  // a teleport keeps the speed
    Steps(1);
    // The step starts from the new position: gravity changes the speed first, and the new speed
    // then moves the body.
    EXPECT_NEAR(rb->transform().position().y, 10 + (speed - kG * kStep) * kStep, 1e-4f);
    const Vec3 handle = child->transform().position();
    EXPECT_NEAR(handle.x, 12, 1e-4f);
    // The query looks into the physics world, so it proves that the child's shape moved too, not
    // just its transform.
    EXPECT_EQ(Physics2D::OverlapPoint({handle.x, handle.y}), child->GetComponent<Collider2D>());
}

TEST_F(PhysicsBodyTest, AddingAndRemovingABodyMovesTheColliders) {
    GameObject* go = world.CreateGameObject("Crate");
    auto* box = go->AddComponent<BoxCollider2D>();
    Steps(3);
    EXPECT_TRUE(go->transform().position() == Vec3{});  // static without a body
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    auto* rb = go->AddComponent<Rigidbody2D>();
    // The existing collider is attached as soon as the body is added, without waiting for a step.
    EXPECT_EQ(box->attachedRigidbody(), rb);
    Steps(3);
    EXPECT_LT(go->transform().position().y, -0.01f);

    Destroy(rb);
    // The body is gone after this tick, so the resting position is read after it and not before.
    world.Tick(kStep);
    const Vec3 rest = go->transform().position();
    Steps(3);
    EXPECT_TRUE(go->transform().position() == rest);
    // The collider outlives the body and can still be found, now as a static shape.
    EXPECT_EQ(Physics2D::OverlapPoint({rest.x, rest.y}), box);
}

TEST_F(PhysicsBodyTest, MassMustBePositive) {
    // Created before setMass so that it is there to catch the error.
    LogCapture log;
    Rigidbody2D* rb = Body("Body");
    rb->setMass(0);
    EXPECT_TRUE(log.ContainsError("Rigidbody2D on 'Body': mass must be a finite number above 0"));
    Physics2D::gravity = {};
    rb->AddForce({1, 0});
    Steps(1);
    EXPECT_NEAR(rb->velocity().x, kStep, 1e-6f);  // moved as a body of mass 1
}

}  // namespace
