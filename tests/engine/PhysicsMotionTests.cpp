// Colliders moved by the other moving parts of the engine: tweens and
// animators write transforms, and the physics must see those writes in the
// same frame's queries and in the next step.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Asset.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"

using namespace eng;

namespace {

// Counts trigger enters and animation events and, in LateUpdate (after animators and tweens),
// probes the point where its object now is.
class MotionProbe : public MonoBehaviour {
    ENG_CLASS(MotionProbe, MonoBehaviour)
public:
    int enters = 0;
    int lateMisses = 0;
    int events = 0;
    void Hit(int) { ++events; }
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
    void LateUpdate() override {
        const Vec3 p = transform().position();
        const auto hits = Physics2D::OverlapPointAll({p.x, p.y});
        if (std::find(hits.begin(), hits.end(), GetComponent<Collider2D>()) == hits.end()) ++lateMisses;
    }
};
ENG_REFLECT(MotionProbe) { r.method("Hit", &MotionProbe::Hit); }

class PhysicsMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot_ = Assets::root();
        Assets::setRoot(PP_TEST_FIXTURES "/anim");
    }
    void TearDown() override { Assets::setRoot(oldRoot_); }

    GameObject* Mover(const std::string& name, Vec2 at, bool dynamic) {
        GameObject* go = world->CreateGameObject(name);
        go->transform().setPosition(at);
        if (dynamic) go->AddComponent<Rigidbody2D>()->setGravityScale(0);
        go->AddComponent<BoxCollider2D>()->setSize({0.5f, 0.5f});
        go->AddComponent<MotionProbe>();
        return go;
    }
    void Zone(Vec2 at) {
        GameObject* z = world->CreateGameObject("Zone");
        z->transform().setPosition(at);
        z->AddComponent<BoxCollider2D>()->setIsTrigger(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(1.0 / 60.0);
    }

    std::unique_ptr<World> world = std::make_unique<World>();

private:
    std::string oldRoot_;
};

TEST_F(PhysicsMotionTest, TweenedCollidersAreSeenByQueriesAndSteps) {
    for (bool dynamic : {false, true}) {
        SCOPED_TRACE(dynamic ? "dynamic body" : "no body");
        world.reset();
        world = std::make_unique<World>();
        Zone({3, 0});
        GameObject* go = Mover("Mover", {0, 0}, dynamic);
        auto* probe = go->GetComponent<MotionProbe>();
        Tweens::Move(go->transform(), {3, 0, 0}, 0.5f);
        Frames(45);
        EXPECT_EQ(go->transform().position(), Vec3(3, 0, 0)) << "the body does not pull the object back";
        EXPECT_EQ(probe->lateMisses, 0);
        EXPECT_EQ(probe->enters, 1);
        EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    }
}

TEST_F(PhysicsMotionTest, AnimatedCollidersAreSeenByQueriesAndSteps) {
    // The ramp clip moves the animator's object from x = 0 to 1 over a second.
    std::string err;
    auto controller = AnimatorController::FromText(R"({ "states": [ { "name": "Ramp", "clip": "clips/ramp.clip.json" } ] })",
                                                   "motion.controller.json", err);
    ASSERT_TRUE(controller) << err;
    Zone({1.5f, 0});
    GameObject* go = Mover("Cup", {0, 0}, false);
    auto* probe = go->GetComponent<MotionProbe>();
    go->AddComponent<Animator>()->controller = controller;
    Frames(80);
    EXPECT_FLOAT_EQ(go->transform().position().x, 1);
    EXPECT_EQ(probe->lateMisses, 0);
    EXPECT_EQ(probe->enters, 1);
    EXPECT_EQ(probe->events, 2);
}

}  // namespace
