// The 2D physics of one World, over a Box2D world.
//
// It comes into being with the first collider or rigid body that wakes in a
// World and goes with the last one destroyed, so every world with physics
// components has exactly one and nothing has to install it. It is kept in
// the world's context (WorldContext.h). It steps in the
// world's FixedStep phase (every 0.02 s of game time, never at time scale 0)
// and sends the contact messages after each step.
//
// Each step: transforms that changed since the last exchange teleport their
// bodies and rebuild shapes whose scale changed; forces are applied; Box2D
// steps; dynamic and kinematic bodies write their pose back; then touching
// solid pairs are read from Box2D's contact list and overlapping trigger
// pairs are found by an own pass over the broad-phase (Box2D creates no
// contacts for triggers, so pairs of any body types, or none, are reported),
// compared with the previous step and delivered as exit, enter and stay
// messages. Disabling, deactivating or destroying a collider sends the exit
// messages of its pairs at once, to the other side.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"

class b2World;
class b2Body;

namespace eng {

class World;
class Collider2D;
class Rigidbody2D;

class PhysicsSystem {
public:
    // The system of `world`, or null when it has no physics components.
    static PhysicsSystem* Find(const World& world);
    // The system of `world`, made when missing; one use per component (Awake
    // to destruction). Release ends a use; the last one frees the system.
    static PhysicsSystem& Acquire(World& world);
    void Release();

    World& world() const { return world_; }
    b2World& box2d() { return *b2_; }
    int stepCount() const { return steps_; }

    // Components entering and leaving the simulation (OnEnable / OnDisable).
    void Add(Collider2D& c);
    void Remove(Collider2D& c);
    void Add(Rigidbody2D& rb);
    void Remove(Rigidbody2D& rb);
    // A component going away without OnDisable (never enabled or torn down).
    void Forget(Collider2D& c);
    void Forget(Rigidbody2D& rb);

    // Brings bodies and shapes up to date with the transforms.
    void SyncTransforms();
    // One step of `dt` seconds and its contact messages.
    void Step(float dt);

    std::vector<Collider2D*> OverlapPointAll(Vec2 p, int mask);
    std::vector<Collider2D*> OverlapCircleAll(Vec2 c, float r, int mask);
    std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance, int mask);

    // Mass, centre and inertia of the body from its mass and its shapes.
    void ApplyMass(Rigidbody2D& rb);

    // The documented hit order: true when `a` comes before `b`.
    static bool TopMostFirst(const Collider2D& a, const Collider2D& b);
    static void SortTopMost(std::vector<Collider2D*>& list);

    ~PhysicsSystem();

private:
    explicit PhysicsSystem(World& world);
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    struct PairKey {
        int a, b;  // instance ids, a < b
        bool trigger;
        auto operator<=>(const PairKey&) const = default;
    };
    struct Pair {
        Ref<Collider2D> a, b;
        std::vector<ContactPoint2D> points;  // normals from a towards b; only filled when a script listens
        Vec2 relativeVelocity;               // velocity of b's body minus a's
        bool toldA = false, toldB = false;   // the enter message went to that side
        int seen = 0;                        // the last step that found it
    };
    enum class Phase { Exit, Enter, Stay };
    struct Exit {
        PairKey key;
        Pair pair;
    };
    class Listener;
    class Filter;
    struct Busy;

    // Takes a registered collider out of the Box2D world, without messages.
    void Unregister(Collider2D& c);
    void SyncBodies();
    void SyncColliders();
    void Rebuild(Collider2D& c, Rigidbody2D* rb, b2Body* body, float bodyAngle, Vec2 bodyPos);
    void DropFixtures(Collider2D& c);
    void DropOwnBody(Collider2D& c);
    b2Body* OwnBody(Collider2D& c);
    void WriteBack();
    // Marks every pair touching after the step with the step number.
    void FindPairs();
    Pair& Touch(Collider2D& x, Collider2D& y, bool trigger, bool& fresh);
    void DeliverExit(const Exit& e);
    void DeliverOngoing(Phase phase, const PairKey& key);
    void DeliverSide(Phase phase, const Pair& pair, bool trigger, bool receiverIsA);
    static bool Listens(const Collider2D& c);
    static bool ListensNow(const Collider2D& c);
    void ExitPairsOf(Collider2D& c);
    void EndBusy();
    static PairKey KeyOf(const Collider2D& x, const Collider2D& y, bool trigger);

    World& world_;
    std::unique_ptr<b2World> b2_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<Filter> filter_;
    int hookId_ = 0;
    int users_ = 0;
    int busy_ = 0;
    int steps_ = 0;
    bool resolveAll_ = false;  // a rigid body came or went: colliders look for theirs again
    std::vector<Collider2D*> colliders_;   // registered, in order of registration
    std::vector<Rigidbody2D*> bodies_;
    std::map<PairKey, Pair> pairs_;
    std::map<PairKey, Vec2> impactVelocity_;  // relative velocities seen before the solver, this step
};

}  // namespace eng
