/*
 * Keeps a Box2D world in step with the game's transforms, turns touching and overlapping colliders
 * into script messages, and answers point, circle and ray queries. Data flows one way before a
 * step, from transforms and collider settings into bodies and fixtures, and back afterwards, from
 * moving bodies into transforms. The last synced pose and transform version tell a script's move
 * from the simulation's own. Colliders under a rigidbody put their fixtures on its body; the
 * others get a private static body. After each step the pair table is refreshed and the exit,
 * enter and stay messages go out. Handlers may change nearly everything here, so state is settled
 * before they run.
 */
#include "engine/physics/PhysicsSystem.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/ShapeMath.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// One value for every fixture. Box2D mixes two frictions as the square root of their product, so
// any two solids here meet with 0.4.
constexpr float kFriction = 0.4f;
constexpr float kMinArea = 1e-6f;    // smaller pieces are left out (Box2D cannot take them)
constexpr float kMinRadius = 1e-4f;
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

// `ok` is false when the position or angle is not finite. Callers must test it before handing the
// values to Box2D.
struct Pose {
    Vec2 position;
    float angle = 0;  // radians
    bool ok = false;
};

// The 2D pose of a transform: its world position and the turn of its x axis
// (the y axis when the x axis points along z).
Pose PoseOf(const Transform& t) {
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    // The angle comes from the rotated x axis seen in the xy plane: a quarter turn about z sends
    // it to (0, 1), and atan2(1, 0) is pi/2.
    const Vec3 x = q * Vec3{1, 0, 0};
    float angle;
    // The squared length 1e-8 means a projected length of 1e-4. Below that the x axis points
    // almost straight along z and its direction in the plane would be noise.
    if (x.x * x.x + x.y * x.y > 1e-8f) {
        angle = std::atan2(x.y, x.x);
    } else {
        const Vec3 y = q * Vec3{0, 1, 0};
        // An unturned y axis is (0, 1), giving atan2(0, 1) = 0. A quarter turn makes it (-1, 0),
        // giving atan2(1, 0) = pi/2, so both branches measure the same angle.
        angle = std::atan2(-y.x, y.y);
    }
    Pose pose{{p.x, p.y}, angle, false};
    pose.ok = shape::Finite(pose.position) && std::isfinite(angle);
    return pose;
}

// A script that hears contact messages (one being destroyed no longer does).
bool IsLiveScript(const Component& c) { return c.type().IsA(MonoBehaviour::StaticType()) && !c.destroyRequested(); }

// Reads back the pointer that Rebuild stores in every fixture it creates.
Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

Vec2 VelocityOf(const b2Body* b) {
    const b2Vec2 v = b->GetLinearVelocity();
    return {v.x, v.y};
}

// Copies a fixture into world space for the exact overlap tests. A body transform only turns and
// shifts, so the radius carries over unchanged. Shape types other than circle and polygon would
// give an empty piece.
shape::Piece WorldPiece(b2Fixture* f) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    shape::Piece p;
    if (f->GetType() == b2Shape::e_circle) {
        const auto* cs = static_cast<const b2CircleShape*>(f->GetShape());
        const b2Vec2 c = b2Mul(xf, cs->m_p);
        p.circle = true;
        p.center = {c.x, c.y};
        p.radius = cs->m_radius;
    } else if (f->GetType() == b2Shape::e_polygon) {
        const auto* ps = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int i = 0; i < ps->m_count; ++i) {
            const b2Vec2 v = b2Mul(xf, ps->m_vertices[i]);
            p.points.push_back({v.x, v.y});
        }
    }
    return p;
}

// Gathers the candidates of a box query. Box2D compares bounding boxes that are slightly enlarged,
// so a fixture found here need not really touch: callers follow up with an exact test.
class FixtureCollector : public b2QueryCallback {
public:
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
        found.push_back(f);
        // Returning true keeps the query going; false would end it at the first fixture.
        return true;
    }
};

// Box2D only updates contacts with an awake moving body: after a teleport or
// a shape change the resting bodies touching this one must look again.
void WakeTouching(b2Body* body) {
    // Static bodies do not take part in sleeping, so only the others are woken.
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

std::string Where(const Component& c) { return c.type().name + " on '" + c.gameObject().path() + "'"; }

// Hierarchy position of a collider: sibling indices from the root down, then
// -1 and its index among the object's components, so that parents come
// before children and components in their order.
std::vector<int> HierarchyKey(const Collider2D& c) {
    // The third root's first child, with the collider as component 1, gives {2, 0, -1, 1}. A
    // collider on that root itself gives {2, -1, ...}, which compares lower because -1 is below
    // any sibling index: parents come first.
    std::vector<int> key;
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        int index;
        if (t->parent()) {
            index = t->GetSiblingIndex();
        } else {
            const auto& roots = t->gameObject().world().roots();
            index = static_cast<int>(std::find(roots.begin(), roots.end(), t) - roots.begin());
        }
        key.push_back(index);
    }
    // The walk went from the object up to its root, while comparison has to start at the root.
    std::reverse(key.begin(), key.end());
    key.push_back(-1);
    const auto& comps = c.gameObject().components();
    int ci = 0;
    while (ci < static_cast<int>(comps.size()) && comps[static_cast<std::size_t>(ci)].get() != &c) ++ci;
    key.push_back(ci);
    return key;
}

// Sort data for one collider, gathered once so that a sort need not walk the hierarchy at every
// comparison.
struct OrderInfo {
    const Renderer* renderer;
    std::vector<int> key;
};

OrderInfo InfoOf(const Collider2D& c) { return {c.gameObject().GetComponent<Renderer>(), HierarchyKey(c)}; }

// Strict ordering that puts the top-most collider first. If b is drawn before a, a lies on top and
// wins. When neither is drawn before the other, or neither has a renderer, the hierarchy keys
// decide.
bool InfoFirst(const OrderInfo& a, const OrderInfo& b) {
    if (a.renderer && b.renderer) {
        if (Renderer::DrawsBefore(*b.renderer, *a.renderer)) return true;
        if (Renderer::DrawsBefore(*a.renderer, *b.renderer)) return false;
    } else if (a.renderer || b.renderer) {
        return a.renderer != nullptr;
    }
    return a.key < b.key;
}

}  // namespace

bool LayerInMask(int layer, int mask) {
    // Shifting a 32-bit value by a negative count or by 32 or more is undefined, so such layers
    // are simply in no mask.
    if (layer < 0 || layer > 31) return false;
    // The unsigned cast keeps the shift free of sign extension for masks such as ~0. With the
    // default mask ~(1 << 2), layer 2 yields bit 0 (false) and layer 3 yields bit 1 (true).
    return ((static_cast<uint32_t>(mask) >> static_cast<uint32_t>(layer)) & 1u) != 0;
}

// --- Box2D callbacks ---------------------------------------------------------------

// Remembers the relative velocity of each touching pair before the solver
// changes it, for Collision2D::relativeVelocity.
class PhysicsSystem::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsSystem& s) : s_(s) {}
    // Box2D calls this in the middle of a step, when the world is locked, so it only records a
    // value. FindPairs picks it up once the step is over.
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override {
        if (oldManifold->pointCount > 0) return;  // was touching already: not an impact
        Collider2D* a = ColliderOf(contact->GetFixtureA());
        Collider2D* b = ColliderOf(contact->GetFixtureB());
        if (!a || !b || a == b) return;
        Vec2 rel = VelocityOf(contact->GetFixtureB()->GetBody()) - VelocityOf(contact->GetFixtureA()->GetBody());
        // The stored velocity is that of the higher id relative to the lower one, whichever order
        // Box2D lists the fixtures in. Pair::a and Pair::b follow the same order.
        if (a->instanceId() > b->instanceId()) rel = -rel;
        // try_emplace keeps the first value. Colliders made of several pieces can report several
        // contacts in one step, and later ones may already reflect the solver's work.
        s_.impactVelocity_.try_emplace(KeyOf(*a, *b, false), rel);
    }

private:
    PhysicsSystem& s_;
};

// Triggers never make Box2D contacts: their pairs come from the own overlap pass.
class PhysicsSystem::Filter : public b2ContactFilter {
public:
    // This replaces Box2D's default category and mask filter, so object layers play no part in
    // which solids collide.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return !a->IsSensor() && !b->IsSensor(); }
};

// Scope guard that keeps the system alive while scripts run or a step is under way. Its destructor
// may destroy the system, so it has to be declared before anything else that touches members and
// nothing may use them after it ends.
struct PhysicsSystem::Busy {
    PhysicsSystem& s;
    explicit Busy(PhysicsSystem& sys) : s(sys) { ++s.busy_; }
    ~Busy() { s.EndBusy(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

// --- lifetime ------------------------------------------------------------------------

// The system lives in the world's context while it has users (or is busy
// stepping or querying); erasing it there destroys it.
PhysicsSystem* PhysicsSystem::Find(const World& world) { return world.context().find<PhysicsSystem>(); }

// Creates the system for its first user. Each call counts one user and must be matched by one
// Release.
PhysicsSystem& PhysicsSystem::Acquire(World& world) {
    PhysicsSystem* s = Find(world);
    if (!s) s = &world.context().insert(std::shared_ptr<PhysicsSystem>(new PhysicsSystem(world)));
    ++s->users_;
    return *s;
}

void PhysicsSystem::Release() {
    // While a Busy guard is open the system stays, and EndBusy erases it when the last guard
    // closes. After the erase this object is gone, so no member may be touched.
    if (--users_ == 0 && busy_ == 0) world_.context().erase<PhysicsSystem>();
}

void PhysicsSystem::EndBusy() {
    if (--busy_ == 0 && users_ == 0) world_.context().erase<PhysicsSystem>();
}

PhysicsSystem::PhysicsSystem(World& world)
    : world_(world),
      b2_(std::make_unique<b2World>(b2Vec2(Physics2D::gravity.x, Physics2D::gravity.y))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>()) {
    // Box2D keeps plain pointers to the listener and the filter; this object owns both and must
    // outlive the b2World with them.
    b2_->SetContactListener(listener_.get());
    b2_->SetContactFilter(filter_.get());
    b2_->SetAllowSleeping(true);
    // The hook captures `this`, which is why the destructor has to remove it.
    hookId_ = world_.AddHook(FramePhase::FixedStep, [this] { Step(world_.clock().fixedDeltaTime); });
}

PhysicsSystem::~PhysicsSystem() {
    world_.RemoveHook(hookId_);
    // Destroyed explicitly, while the listener and filter it points to still exist, instead of
    // leaving the order to the member declarations.
    b2_.reset();
}

// --- membership ----------------------------------------------------------------------

void PhysicsSystem::Add(Collider2D& c) {
    if (c.registered_) return;
    c.registered_ = true;
    // No fixture is made here. The dirty flag and a version that no transform is expected to have
    // make the next SyncColliders choose a body and build the shape.
    c.shapeDirty_ = true;
    c.syncedVersion_ = ~uint64_t{0};
    colliders_.push_back(&c);
}

void PhysicsSystem::Unregister(Collider2D& c) {
    c.registered_ = false;
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    // Remembered because attached_ is cleared below, while the mass can only be recomputed once
    // the fixtures are gone.
    Rigidbody2D* rb = c.attached_;
    DropFixtures(c);
    DropOwnBody(c);
    c.attached_ = nullptr;
    if (rb && rb->body_) ApplyMass(*rb);
}

void PhysicsSystem::Remove(Collider2D& c) {
    if (!c.registered_) return;
    // An exit handler may release the last user, which would otherwise destroy the system during
    // this call.
    Busy busy(*this);
    // Unregistering comes before the messages, so handlers see the collider already out of the
    // simulation. DeliverSide skips unregistered receivers, so only the other side of each pair
    // hears the exit.
    Unregister(c);
    ExitPairsOf(c);  // calls scripts: the last thing done here
}

void PhysicsSystem::Forget(Collider2D& c) {
    // Unlike Remove, this drops the collider's pairs silently: no script is called.
    if (c.registered_) Unregister(c);
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.get() == &c || it->second.b.get() == &c) it = pairs_.erase(it);
        else ++it;
    }
}

void PhysicsSystem::Add(Rigidbody2D& rb) {
    if (rb.body_) return;
    Pose pose = PoseOf(rb.transform());
    // A non-finite pose must not reach Box2D, where it would spread into contacts and bounding
    // boxes. `pose = {}` puts the body at (0, 0) with angle 0.
    if (!pose.ok) {
        Debug::LogError(Where(rb) + ": the transform is not a finite pose; the body starts at the origin");
        pose = {};
    }
    b2BodyDef def;
    switch (rb.bodyType_) {
    case RigidbodyType2D::Dynamic: def.type = b2_dynamicBody; break;
    case RigidbodyType2D::Kinematic: def.type = b2_kinematicBody; break;
    case RigidbodyType2D::Static: def.type = b2_staticBody; break;
    }
    def.position.Set(pose.position.x, pose.position.y);
    def.angle = pose.angle;
    def.linearVelocity.Set(rb.velocity_.x, rb.velocity_.y);
    // Rigidbody2D stores degrees per second, Box2D radians per second.
    def.angularVelocity = rb.angularVelocity_ * Mathf::Deg2Rad;
    def.gravityScale = rb.gravityScale_;
    def.fixedRotation = rb.freezeRotation();
    def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
    rb.body_ = b2_->CreateBody(&def);
    // The body starts from the present transform. Recording its version and pose keeps the next
    // SyncBodies from treating it as a move, and gives WriteBack its baseline.
    rb.syncedVersion_ = rb.transform().worldVersion();
    rb.syncedPosition_ = pose.position;
    rb.syncedAngle_ = pose.angle;
    bodies_.push_back(&rb);
    ApplyMass(rb);
    // Colliders on this object or below it may now belong to this body, so the next sync looks up
    // the owner of every collider again.
    resolveAll_ = true;
}

void PhysicsSystem::Remove(Rigidbody2D& rb) {
    if (!rb.body_) return;
    // Saved while the body still exists, so that a later Add starts the new body with the same
    // motion.
    rb.velocity_ = rb.velocity();
    rb.angularVelocity_ = rb.angularVelocity();
    // Destroying the body frees its fixtures: the colliders on it rebuild on their own bodies.
    for (Collider2D* c : colliders_) {
        // The fixture pointers must be forgotten before DestroyBody frees them. With body_ null,
        // DropFixtures will not try to destroy them a second time.
        if (c->body_ != rb.body_) continue;
        c->fixtures_.clear();
        c->body_ = nullptr;
        c->attached_ = nullptr;
        c->shapeDirty_ = true;
    }
    // The contact list disappears with the body, so resting neighbours have to be woken first;
    // otherwise a sleeping stack could hang in the air.
    WakeTouching(rb.body_);
    b2_->DestroyBody(rb.body_);
    rb.body_ = nullptr;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &rb), bodies_.end());
    resolveAll_ = true;
}

// Removing a body sends no messages and the pairs belong to colliders, so nothing more has to be
// forgotten.
void PhysicsSystem::Forget(Rigidbody2D& rb) { Remove(rb); }

// --- shapes and bodies ---------------------------------------------------------------

void PhysicsSystem::DropFixtures(Collider2D& c) {
    // Waking comes first because destroying the fixtures also removes the contacts that lead to
    // the neighbours. attached_ and the body's mass are left to the caller.
    if (c.body_ && !c.fixtures_.empty()) WakeTouching(c.body_);
    if (c.body_)
        for (b2Fixture* f : c.fixtures_) c.body_->DestroyFixture(f);
    c.fixtures_.clear();
    c.body_ = nullptr;
}

void PhysicsSystem::DropOwnBody(Collider2D& c) {
    if (!c.ownBody_) return;
    // After a move to a rigidbody, body_ is already the new body, and its fixtures must survive
    // the destruction of the old private one.
    if (c.body_ == c.ownBody_) DropFixtures(c);
    WakeTouching(c.ownBody_);
    b2_->DestroyBody(c.ownBody_);
    c.ownBody_ = nullptr;
}

// The private static body for a collider without a rigidbody. It is created at the origin;
// SyncColliders has to place it.
b2Body* PhysicsSystem::OwnBody(Collider2D& c) {
    if (!c.ownBody_) {
        b2BodyDef def;
        def.type = b2_staticBody;
        c.ownBody_ = b2_->CreateBody(&def);
    }
    return c.ownBody_;
}

// Replaces all fixtures of a collider with new ones on `body`, which must have the given pose.
// Bodies carry no scale, so the scale is baked into the vertices and a change of it needs a
// rebuild.
void PhysicsSystem::Rebuild(Collider2D& c, Rigidbody2D* rb, b2Body* body, float bodyAngle, Vec2 bodyPos) {
    Rigidbody2D* oldRb = c.attached_;
    DropFixtures(c);
    std::string error;
    const auto& pieces = c.localPieces(&error);
    // Logs only when the text changes, so a lasting problem is reported once. Once the shape is
    // fine the empty text is stored, and a later failure is logged again.
    if (error != c.reportedError_) {
        if (!error.empty()) Debug::LogError(Where(c) + ": " + error + "; the bad part has no shape");
        c.reportedError_ = error;
    }
    const Transform& t = c.transform();
    // Maps collider space into body space. With the collider at (5, 0), scale 2, and the body at
    // (3, 0) unturned, the local point (1, 0) is (7, 0) in the world and (4, 0) on the body.
    const shape::Affine2 frame = shape::Affine2::FromMatrix(t.localToWorldMatrix()).RelativeTo(bodyPos, bodyAngle);
    const Vec3 s = t.lossyScale();
    // A circle cannot become an ellipse, so the larger of the two scales is used: a scale of (2,
    // -3) multiplies the radius by 3.
    const float circleScale = std::max(std::fabs(s.x), std::fabs(s.y));
    for (const shape::Piece& local : pieces) {
        const shape::Piece p = shape::Transformed(local, frame, circleScale);
        b2FixtureDef def;
        def.density = 0;  // the mass comes from Rigidbody2D::mass
        def.friction = kFriction;
        def.isSensor = c.isTrigger_;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        if (p.circle) {
            // A skipped piece leaves the others in place, so a collider may end up with fewer
            // fixtures than pieces, or with none.
            if (!shape::Finite(p.center) || !std::isfinite(p.radius) || p.radius < kMinRadius) continue;
            b2CircleShape circle;
            circle.m_p.Set(p.center.x, p.center.y);
            circle.m_radius = p.radius;
            def.shape = &circle;
            // CreateFixture clones the shape, so the local `circle` may go out of scope.
            c.fixtures_.push_back(body->CreateFixture(&def));
        } else {
            bool finite = true;
            for (Vec2 v : p.points) finite = finite && shape::Finite(v);
            if (!finite) continue;
            // Box2D's own welding distance, so that it keeps every point given.
            const std::vector<Vec2> hull = shape::ConvexHull(p.points, 0.5f * b2_linearSlop);
            // Box2D needs 3 to b2_maxPolygonVertices points and a real area. A polygon flattened
            // by a zero scale on one axis has area 0 and is left out here.
            if (hull.size() < 3 || hull.size() > static_cast<std::size_t>(b2_maxPolygonVertices) ||
                shape::SignedArea(hull) < kMinArea)
                continue;
            b2Vec2 vs[b2_maxPolygonVertices];
            for (std::size_t i = 0; i < hull.size(); ++i) vs[i].Set(hull[i].x, hull[i].y);
            b2PolygonShape poly;
            poly.Set(vs, static_cast<int32>(hull.size()));
            def.shape = &poly;
            c.fixtures_.push_back(body->CreateFixture(&def));
        }
    }
    c.body_ = body;
    c.attached_ = rb;
    c.fixtureFrame_ = frame;
    // Cleared even when no fixture could be made, so an unusable shape is not rebuilt at every
    // sync until something about it changes.
    c.shapeDirty_ = false;
    // When the collider changed bodies, both need new mass data: the old one lost area and the new
    // one gained it.
    if (oldRb && oldRb != rb && oldRb->body_) ApplyMass(*oldRb);
    if (rb) ApplyMass(*rb);
}

// Spreads the rigidbody's mass evenly over the area of its solid fixtures. It must run again after
// each change to those fixtures.
void PhysicsSystem::ApplyMass(Rigidbody2D& rb) {
    b2Body* b = rb.body_;
    if (!b || b->GetType() != b2_dynamicBody) return;  // Box2D keeps no mass for the others
    float area = 0, inertia = 0;
    b2Vec2 centre(0, 0);
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
        // Triggers have no weight and do not shift the centre of mass.
        if (f->IsSensor()) continue;
        b2MassData md;
        // With density 1 the computed mass equals the area, and md.I is the inertia about the body
        // origin for that density.
        f->GetShape()->ComputeMass(&md, 1.0f);
        area += md.mass;
        centre += md.mass * md.center;
        inertia += md.I;
    }
    b2MassData out;
    const float mass = rb.effectiveMass();
    // Without solid fixtures the body keeps its full mass, centred on its origin, and an inertia
    // of 0, which makes Box2D leave its rotation unaffected by torque.
    out.mass = mass;
    out.center.SetZero();
    out.I = 0;
    if (area > 0) {
        // Areas 1 and 2 centred at x = 0 and x = 3 give (1*0 + 2*3) / 3 = 2. With a mass of 6 the
        // inertia below is scaled by 6 / 3 = 2.
        out.center = (1.0f / area) * centre;
        const float scaled = inertia * (mass / area);  // about the body origin
        // Box2D takes the inertia about the origin and subtracts m·|c|² itself.
        if (scaled - mass * b2Dot(out.center, out.center) > 1e-9f) out.I = scaled;
    }
    b->SetMassData(&out);
}

// --- sync ----------------------------------------------------------------------------

void PhysicsSystem::SyncTransforms() {
    // Inside a Box2D step, bodies and fixtures cannot be created, moved or destroyed.
    if (b2_->IsLocked()) return;
    // Bodies go first: a collider's fixture frame is measured against its body's pose, which must
    // be current by then.
    SyncBodies();
    SyncColliders();
}

void PhysicsSystem::SyncBodies() {
    for (Rigidbody2D* rb : bodies_) {
        const Transform& t = rb->transform();
        // An equal version means the transform has not changed since the last sync or WriteBack,
        // so the simulated pose stands.
        if (t.worldVersion() == rb->syncedVersion_) continue;
        // Recorded before the pose is checked, so a bad transform is logged once per change and
        // not at every sync.
        rb->syncedVersion_ = t.worldVersion();
        const Pose pose = PoseOf(t);
        if (!pose.ok) {
            Debug::LogError(Where(*rb) + ": the transform is not a finite pose; the body stays where it was");
            continue;
        }
        // This is a teleport: the body jumps to the new pose and keeps its velocity.
        rb->body_->SetTransform({pose.position.x, pose.position.y}, pose.angle);
        WakeTouching(rb->body_);
        rb->syncedPosition_ = pose.position;
        rb->syncedAngle_ = pose.angle;
    }
}

void PhysicsSystem::SyncColliders() {
    for (Collider2D* c : colliders_) {
        const Transform& t = c->transform();
        const bool moved = t.worldVersion() != c->syncedVersion_;
        // A collider that has not moved is still visited when its shape changed or when bodies
        // were added or removed.
        if (!moved && !c->shapeDirty_ && !resolveAll_) continue;
        c->syncedVersion_ = t.worldVersion();
        // A body on the collider's own object stays its body until bodies come or go.
        Rigidbody2D* rb = c->attached_;
        // A body found on another object must be looked up again even without resolveAll_, since
        // the transform change may have been a new parent.
        if (!rb || resolveAll_ || &rb->gameObject() != &c->gameObject()) {
            rb = c->gameObject().GetComponentInParent<Rigidbody2D>();
            if (rb && !rb->body_) rb = nullptr;  // not in the simulation (yet)
        }
        b2Body* body;
        Vec2 bodyPos;
        float bodyAngle;
        if (rb) {
            body = rb->body_;
            bodyPos = {body->GetPosition().x, body->GetPosition().y};
            bodyAngle = body->GetAngle();
            // Box2D's stored cosine and sine are used directly, so the frame matches the rotation
            // Box2D applies to the fixtures.
            const b2Rot& q = body->GetTransform().q;
            const shape::Affine2 frame =
                shape::Affine2::FromMatrix(t.localToWorldMatrix()).RelativeTo(bodyPos, q.c, q.s);
            // When the collider and its body move together, the frame between them stays the same
            // and the fixtures are kept. An offset, turn or scale relative to the body changes it
            // and forces a rebuild.
            if (rb != c->attached_ || body != c->body_ || c->shapeDirty_ || !frame.Near(c->fixtureFrame_))
                Rebuild(*c, rb, body, bodyAngle, bodyPos);
            // Must follow the rebuild, which has taken the fixtures off the private body.
            DropOwnBody(*c);
            continue;
        } else {
            const Pose pose = PoseOf(t);
            if (!pose.ok) {
                Debug::LogError(Where(*c) + ": the transform is not a finite pose; the collider has no shape");
                DropFixtures(*c);
                c->attached_ = nullptr;
                // Keeps the collider due for a rebuild, so its shape returns once the pose is
                // finite.
                c->shapeDirty_ = true;
                continue;
            }
            // A new private body still sits at the origin and has to be placed even if the
            // transform did not move.
            const bool fresh = !c->ownBody_;
            body = OwnBody(*c);
            if (fresh || moved) {
                body->SetTransform({pose.position.x, pose.position.y}, pose.angle);
                WakeTouching(body);
            }
            bodyPos = pose.position;
            bodyAngle = pose.angle;
        }
        // The private body follows the transform's position and turn, so moving leaves this frame
        // nearly unchanged. In practice a change of scale or tilt is what triggers the rebuild.
        const shape::Affine2 frame = shape::Affine2::FromMatrix(t.localToWorldMatrix()).RelativeTo(bodyPos, bodyAngle);
        if (rb != c->attached_ || body != c->body_ || c->shapeDirty_ || !frame.Near(c->fixtureFrame_))
            Rebuild(*c, rb, body, bodyAngle, bodyPos);
        if (rb) DropOwnBody(*c);
    }
    // Cleared only after the loop, since every collider has to see the flag.
    resolveAll_ = false;
}

void PhysicsSystem::WriteBack() {
    for (Rigidbody2D* rb : bodies_) {
        // The simulation never moves a static body, so its transform has nothing to take over.
        if (rb->bodyType_ == RigidbodyType2D::Static) continue;
        const b2Body* b = rb->body_;
        const Vec2 pos{b->GetPosition().x, b->GetPosition().y};
        const float angle = b->GetAngle();
        // The exact comparison is intended: a body that did not move returns precisely the values
        // stored at the last sync. Its transform stays untouched and its version does not rise.
        if (pos.x == rb->syncedPosition_.x && pos.y == rb->syncedPosition_.y && angle == rb->syncedAngle_) continue;
        Transform& t = rb->transform();
        // The simulation knows nothing of depth, so the object keeps its z.
        const float z = t.position().z;
        t.setPosition({pos.x, pos.y, z});
        // Only the difference is applied, as a turn about the world's z axis, so a tilt out of the
        // plane survives. From 0.5 to 0.6 rad, the transform turns by 0.1 rad, about 5.7 degrees.
        const float turn = angle - rb->syncedAngle_;
        if (turn != 0) t.setRotation(Quat::AngleAxis(turn * Mathf::Rad2Deg, {0, 0, 1}) * t.rotation());
        rb->syncedPosition_ = pos;
        rb->syncedAngle_ = angle;
        // Read after the writes above. With the older version, the next SyncBodies would mistake
        // this change for a script's move and teleport the body.
        rb->syncedVersion_ = t.worldVersion();
    }
}

// --- the step ------------------------------------------------------------------------

PhysicsSystem::PairKey PhysicsSystem::KeyOf(const Collider2D& x, const Collider2D& y, bool trigger) {
    // The order of the arguments does not matter: ids 7 and 3 give (3, 7) either way. `trigger` is
    // part of the key, so solid and trigger pairs are tracked separately.
    const int a = x.instanceId(), b = y.instanceId();
    return {std::min(a, b), std::max(a, b), trigger};
}

void PhysicsSystem::Step(float dt) {
    // Written this way round so that a NaN step is refused along with zero and negative ones.
    if (!(dt > 0)) return;
    // Handlers called below may release the last user. Declared before the other locals, the guard
    // is destroyed after them.
    Busy busy(*this);
    SyncTransforms();
    // Physics2D::gravity is a plain variable that may change at any time, so it is copied for each
    // step.
    b2_->SetGravity({Physics2D::gravity.x, Physics2D::gravity.y});
    for (Rigidbody2D* rb : bodies_) {
        b2Body* b = rb->body_;
        if (rb->bodyType_ == RigidbodyType2D::Dynamic && (rb->force_.x != 0 || rb->force_.y != 0))
            b->ApplyForceToCenter({rb->force_.x, rb->force_.y}, true);
        // Collected force acts for one step only. It is also dropped for bodies that are not
        // dynamic, so it cannot pile up until the type changes.
        rb->force_ = {};
        if (rb->constraints_ & RigidbodyConstraints2D::FreezePosition) {
            // Speed along a frozen axis is removed before the solver runs, so that it neither
            // moves the body nor pushes others.
            b2Vec2 v = b->GetLinearVelocity();
            if (rb->constraints_ & RigidbodyConstraints2D::FreezePositionX) v.x = 0;
            if (rb->constraints_ & RigidbodyConstraints2D::FreezePositionY) v.y = 0;
            b->SetLinearVelocity(v);
        }
    }
    // Impact velocities belong to one step. Leftovers would be taken for a new touch between the
    // same two colliders.
    impactVelocity_.clear();
    b2_->Step(dt, kVelocityIterations, kPositionIterations);
    // Box2D has no per-axis lock: frozen axes get their position and speed back.
    for (Rigidbody2D* rb : bodies_) {
        if (!(rb->constraints_ & RigidbodyConstraints2D::FreezePosition) || rb->bodyType_ == RigidbodyType2D::Static) continue;
        b2Body* b = rb->body_;
        b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
        // syncedPosition_ still holds the position from before the step, because WriteBack has not
        // run yet.
        if (rb->constraints_ & RigidbodyConstraints2D::FreezePositionX) { p.x = rb->syncedPosition_.x; v.x = 0; }
        if (rb->constraints_ & RigidbodyConstraints2D::FreezePositionY) { p.y = rb->syncedPosition_.y; v.y = 0; }
        if (p.x != b->GetPosition().x || p.y != b->GetPosition().y) b->SetTransform(p, b->GetAngle());
        b->SetLinearVelocity(v);
    }
    // Must follow the restoring of frozen axes, or the transforms would receive the drift.
    WriteBack();
    // The new count is the stamp for this step's pairs and for the Listens cache, so it has to
    // change before FindPairs.
    ++steps_;

    FindPairs();
    // Messages are collected first and sent after the loop, because handlers may add or erase
    // entries of pairs_ and would break the iteration.
    std::vector<Exit> exits;
    std::vector<PairKey> enters, stays;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& p = it->second;
        // FindPairs did not stamp this pair, so the colliders no longer touch. The exit keeps the
        // moved pair data, since the entry is erased at once.
        if (p.seen != steps_) {
            if (p.toldA || p.toldB) exits.push_back({it->first, std::move(p)});
            it = pairs_.erase(it);
            continue;
        }
        // Both flags are set after the first delivery, even for a side without scripts. A pair
        // lacking either still counts as entering.
        const bool ongoing = p.toldA && p.toldB;
        const Collider2D* a = p.a.get();
        const Collider2D* b = p.b.get();
        if ((a && Listens(*a)) || (b && Listens(*b))) {
            (ongoing ? stays : enters).push_back(it->first);
        } else {
            p.toldA = p.toldB = true;  // nobody hears it; it still ends with an exit if a script comes
        }
        ++it;
    }
    // All exits go out before the enters, and those before the stays. Enters and stays travel as
    // keys, because an earlier handler may already have ended the pair.
    for (const Exit& e : exits) DeliverExit(e);
    for (const PairKey& k : enters) DeliverOngoing(Phase::Enter, k);
    for (const PairKey& k : stays) DeliverOngoing(Phase::Stay, k);
}

bool PhysicsSystem::Listens(const Collider2D& c) {
    // Asked for every pair each step: cached per step (scripts added while
    // the messages of a step go out are heard from the next step on).
    if (c.listensStep_ == c.system_->steps_) return c.listens_;
    c.listensStep_ = c.system_->steps_;
    c.listens_ = ListensNow(c);
    return c.listens_;
}

// The uncached answer. DeliverSide asks it again right before calling, since a handler earlier in
// the same step may have destroyed the last script.
bool PhysicsSystem::ListensNow(const Collider2D& c) {
    auto scripted = [](const GameObject& go) {
        return std::any_of(go.components().begin(), go.components().end(),
                           [](const auto& comp) { return IsLiveScript(*comp); });
    };
    if (scripted(c.gameObject())) return true;
    const Rigidbody2D* rb = c.attached_;
    return rb && &rb->gameObject() != &c.gameObject() && scripted(rb->gameObject());
}

// Finds or creates the pair and stamps it as seen in this step. `fresh` is true for the first
// touch of the step only, so the contact points of several fixtures gather in one list after old
// ones are cleared.
PhysicsSystem::Pair& PhysicsSystem::Touch(Collider2D& x, Collider2D& y, bool trigger, bool& fresh) {
    auto [it, inserted] = pairs_.try_emplace(KeyOf(x, y, trigger));
    Pair& p = it->second;
    if (inserted) {
        // The lower instance id becomes `a`, the same order as in KeyOf, so signs stored with a
        // pair have one meaning.
        const bool xFirst = x.instanceId() < y.instanceId();
        p.a = xFirst ? &x : &y;
        p.b = xFirst ? &y : &x;
    }
    fresh = p.seen != steps_;
    if (fresh) {
        p.seen = steps_;
        p.points.clear();
    }
    return p;
}

void PhysicsSystem::FindPairs() {
    // Solid pairs: Box2D's touching contacts (it keeps those of sleeping bodies).
    for (b2Contact* ct = b2_->GetContactList(); ct; ct = ct->GetNext()) {
        if (!ct->IsTouching()) continue;
        b2Fixture* fa = ct->GetFixtureA();
        b2Fixture* fb = ct->GetFixtureB();
        if (fa->IsSensor() || fb->IsSensor()) continue;
        Collider2D* ca = ColliderOf(fa);
        Collider2D* cb = ColliderOf(fb);
        if (!ca || !cb || ca == cb || !ca->registered_ || !cb->registered_) continue;
        bool fresh;
        Pair& p = Touch(*ca, *cb, false, fresh);
        // Box2D's fixture A need not be the pair's `a`; velocity and normal are flipped below when
        // it is not.
        const bool aFirst = p.a.get() == ca;
        if (fresh) {
            auto iv = impactVelocity_.find(KeyOf(*ca, *cb, false));
            if (iv != impactVelocity_.end()) {
                // The velocity from before the solver. After it, the approach speed would mostly
                // be gone.
                p.relativeVelocity = iv->second;
            } else {
                // PreSolve records new touches only. For a pair that was touching already, the
                // present velocities serve instead.
                const Vec2 rel = VelocityOf(fb->GetBody()) - VelocityOf(fa->GetBody());
                p.relativeVelocity = aFirst ? rel : -rel;
            }
        }
        // Contact points cost a manifold evaluation: only for pairs a script hears.
        if (!Listens(*ca) && !Listens(*cb)) continue;
        b2WorldManifold wm;
        ct->GetWorldManifold(&wm);
        const int n = ct->GetManifold()->pointCount;
        // Box2D's normal points from fixture A to fixture B. Stored points use the direction from
        // the pair's `a` to its `b`.
        const Vec2 normal = aFirst ? Vec2{wm.normal.x, wm.normal.y} : Vec2{-wm.normal.x, -wm.normal.y};
        for (int i = 0; i < n; ++i) p.points.push_back({{wm.points[i].x, wm.points[i].y}, normal, wm.separations[i]});
    }

    // Trigger pairs: every trigger against whatever its box meets, any body types.
    FixtureCollector near;
    for (Collider2D* c : colliders_) {
        if (!c->isTrigger_) continue;
        for (b2Fixture* f : c->fixtures_) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
            near.found.clear();
            b2_->QueryAABB(&near, box);
            // Converted once per trigger fixture and compared with every candidate.
            const shape::Piece mine = WorldPiece(f);
            for (b2Fixture* g : near.found) {
                Collider2D* o = ColliderOf(g);
                if (!o || o == c || !o->registered_) continue;
                // Parts of one body (or of one body-less object) do not meet.
                if (c->attached_ ? c->attached_ == o->attached_ : (!o->attached_ && &c->gameObject() == &o->gameObject()))
                    continue;
                // Skips the exact test when this pair was already confirmed in this step, through
                // another piece or, for two triggers, from the other one's side.
                auto known = pairs_.find(KeyOf(*c, *o, true));
                if (known != pairs_.end() && known->second.seen == steps_) continue;
                if (!shape::Overlap(mine, WorldPiece(g))) continue;
                bool fresh;
                Pair& p = Touch(*c, *o, true, fresh);
                // Stays zero unless both colliders have a rigidbody in the simulation.
                p.relativeVelocity = {};
                if (c->attached_ && c->attached_->body_ && o->attached_ && o->attached_->body_) {
                    const Vec2 rel = VelocityOf(o->attached_->body_) - VelocityOf(c->attached_->body_);
                    p.relativeVelocity = p.a.get() == c ? rel : -rel;
                }
            }
        }
    }
}

// --- messages ------------------------------------------------------------------------

void PhysicsSystem::ExitPairsOf(Collider2D& c) {
    // The pairs are moved out of the table before any message goes out, so handlers can change
    // pairs_ freely and no exit is sent twice.
    std::vector<Exit> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.get() == &c || it->second.b.get() == &c) {
            exits.push_back({it->first, std::move(it->second)});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Exit& e : exits) DeliverExit(e);
}

void PhysicsSystem::DeliverExit(const Exit& e) {
    // Exits go only to sides that were marked as told. If a's enter handler ends the pair before
    // b's turn, b gets neither enter nor exit.
    if (e.pair.toldA) DeliverSide(Phase::Exit, e.pair, e.key.trigger, true);
    if (e.pair.toldB) DeliverSide(Phase::Exit, e.pair, e.key.trigger, false);
}

void PhysicsSystem::DeliverOngoing(Phase phase, const PairKey& key) {
    // Enter and stay go out only while the pair lasts: a handler may end it
    // (disabling a collider), and then sends the exit to whoever was told.
    for (int side = 0; side < 2; ++side) {
        // Looked up anew for each side, because the first side's handler may have erased the pair
        // and left the iterator dangling.
        auto it = pairs_.find(key);
        if (it == pairs_.end()) return;
        Pair& p = it->second;
        (side == 0 ? p.toldA : p.toldB) = true;
        const Collider2D* self = side == 0 ? p.a.get() : p.b.get();
        // The side was marked as told just above even if nobody listens, so a script added later
        // still receives the exit.
        if (!self || !Listens(*self)) continue;
        // DeliverSide copies what it needs before the first handler runs (handlers may erase the pair).
        DeliverSide(phase, p, key.trigger, side == 0);
    }
}

void PhysicsSystem::DeliverSide(Phase phase, const Pair& pair, bool trigger, bool receiverIsA) {
    // Copies of the references, since the pair itself may be erased by a handler. They are asked
    // again before each call, because a handler may also destroy a collider.
    const Ref<Collider2D> selfRef = receiverIsA ? pair.a : pair.b;
    const Ref<Collider2D> otherRef = receiverIsA ? pair.b : pair.a;
    Collider2D* self = selfRef.get();
    Collider2D* other = otherRef.get();
    // Receivers that were disabled, removed or deactivated since the pair was found get nothing.
    if (!self || !other || !self->registered_ || !self->gameObject().activeInHierarchy() || !ListensNow(*self)) return;

    // Every script of the collider's object, and of its body's object when that is another one.
    std::vector<Ref<MonoBehaviour>> targets;
    // The list is fixed before the first call, so handlers may add or remove components without
    // disturbing the loop over them.
    auto collect = [&targets](const GameObject& go) {
        for (const auto& comp : go.components())
            if (IsLiveScript(*comp)) targets.emplace_back(static_cast<MonoBehaviour*>(comp.get()));
    };
    collect(self->gameObject());
    if (Rigidbody2D* rb = self->attached_; rb && &rb->gameObject() != &self->gameObject()) collect(rb->gameObject());
    if (targets.empty()) return;

    Collision2D col;
    if (!trigger) {
        // Seen from the receiver: `collider` is the other one and `otherCollider` the receiver's
        // own.
        col.collider = other;
        col.otherCollider = self;
        col.rigidbody = other->attached_;
        col.otherRigidbody = self->attached_;
        col.gameObject = &other->gameObject();
        col.transform = &other->transform();
        // The pair stores b's velocity minus a's. With a at rest and b moving at -5 along x, a
        // receives -5 and b receives 5: the other's velocity relative to the receiver.
        col.relativeVelocity = receiverIsA ? pair.relativeVelocity : -pair.relativeVelocity;
        if (phase != Phase::Exit) {
            col.contacts = pair.points;
            // Stored normals point from a to b; the receiver's point from the other one to it.
            if (receiverIsA)
                for (auto& cp : col.contacts) cp.normal = -cp.normal;
        }
    }
    for (const Ref<MonoBehaviour>& ref : targets) {
        MonoBehaviour* mb = ref.get();
        // An earlier handler in this loop may have destroyed this script.
        if (!mb) continue;
        Collider2D* o = otherRef.get();
        if (!o) return;
        const char* name = "";
        // An exception is logged and stops here, so one failing script does not keep the others
        // from their messages or cut the step short.
        try {
            if (trigger) {
                switch (phase) {
                case Phase::Enter: name = "OnTriggerEnter2D"; mb->OnTriggerEnter2D(*o); break;
                case Phase::Stay: name = "OnTriggerStay2D"; mb->OnTriggerStay2D(*o); break;
                case Phase::Exit: name = "OnTriggerExit2D"; mb->OnTriggerExit2D(*o); break;
                }
            } else {
                switch (phase) {
                case Phase::Enter: name = "OnCollisionEnter2D"; mb->OnCollisionEnter2D(col); break;
                case Phase::Stay: name = "OnCollisionStay2D"; mb->OnCollisionStay2D(col); break;
                case Phase::Exit: name = "OnCollisionExit2D"; mb->OnCollisionExit2D(col); break;
                }
            }
        } catch (...) {
            Debug::LogError(std::string("Exception in ") + mb->type().name + "." + name + " on '" + mb->gameObject().name +
                            "': " + CurrentExceptionText());
        }
    }
}

// --- queries -------------------------------------------------------------------------

bool PhysicsSystem::TopMostFirst(const Collider2D& a, const Collider2D& b) { return InfoFirst(InfoOf(a), InfoOf(b)); }

void PhysicsSystem::SortTopMost(std::vector<Collider2D*>& list) {
    if (list.size() < 2) return;
    // The order data is computed once per collider, so the sort's many comparisons do not repeat
    // the hierarchy walk.
    std::vector<std::pair<OrderInfo, Collider2D*>> keyed;
    keyed.reserve(list.size());
    for (Collider2D* c : list) keyed.emplace_back(InfoOf(*c), c);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return InfoFirst(x.first, y.first); });
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = keyed[i].second;
}

std::vector<Collider2D*> PhysicsSystem::OverlapPointAll(Vec2 p, int mask) {
    std::vector<Collider2D*> out;
    // During a Box2D step the transforms cannot be synced, so a query made then finds nothing.
    if (!shape::Finite(p) || b2_->IsLocked()) return out;
    SyncTransforms();
    FixtureCollector near;
    b2AABB box;
    // A tiny box around the point, so that rounding does not lose shapes whose edge runs through
    // it. TestPoint makes the exact decision.
    box.lowerBound.Set(p.x - 1e-4f, p.y - 1e-4f);
    box.upperBound.Set(p.x + 1e-4f, p.y + 1e-4f);
    b2_->QueryAABB(&near, box);
    for (b2Fixture* f : near.found) {
        Collider2D* c = ColliderOf(f);
        if (!c || !c->registered_ || !LayerInMask(c->gameObject().layer, mask)) continue;
        // A collider made of several pieces is listed once, however many of them contain the
        // point.
        if (std::find(out.begin(), out.end(), c) != out.end()) continue;
        if (f->TestPoint({p.x, p.y})) out.push_back(c);
    }
    SortTopMost(out);
    return out;
}

std::vector<Collider2D*> PhysicsSystem::OverlapCircleAll(Vec2 centre, float r, int mask) {
    std::vector<Collider2D*> out;
    if (!shape::Finite(centre) || !std::isfinite(r) || r < 0 || b2_->IsLocked()) return out;
    // A circle of radius 0 has no area to overlap with, so it is treated as a point probe, edges
    // included.
    if (r == 0) return OverlapPointAll(centre, mask);
    SyncTransforms();
    FixtureCollector near;
    b2AABB box;
    box.lowerBound.Set(centre.x - r, centre.y - r);
    box.upperBound.Set(centre.x + r, centre.y + r);
    b2_->QueryAABB(&near, box);
    shape::Piece probe;
    probe.circle = true;
    probe.center = centre;
    probe.radius = r;
    for (b2Fixture* f : near.found) {
        Collider2D* c = ColliderOf(f);
        if (!c || !c->registered_ || !LayerInMask(c->gameObject().layer, mask)) continue;
        if (std::find(out.begin(), out.end(), c) != out.end()) continue;
        // The box query also returns shapes near the corners of the square around the circle; this
        // test removes them.
        if (shape::Overlap(probe, WorldPiece(f))) out.push_back(c);
    }
    SortTopMost(out);
    return out;
}

namespace {

// Keeps one hit per collider, the nearest among its pieces. `skip` must be set before the cast, as
// it is used without a null check.
class RayCollector : public b2RayCastCallback {
public:
    struct Hit {
        Collider2D* collider;
        float fraction;
        Vec2 point, normal;
    };
    std::vector<Hit> hits;
    int mask = 0;
    const std::vector<Collider2D*>* skip = nullptr;
    float ReportFixture(b2Fixture* f, const b2Vec2& point, const b2Vec2& normal, float fraction) override {
        Collider2D* c = ColliderOf(f);
        // Returning -1 tells Box2D to ignore this fixture and carry on with the ray at its present
        // length.
        if (!c || !LayerInMask(c->gameObject().layer, mask)) return -1;
        // A collider that contains the origin is already reported at distance 0. The ray could
        // still strike another of its pieces, which would list it twice.
        if (std::find(skip->begin(), skip->end(), c) != skip->end()) return -1;
        for (Hit& h : hits) {
            if (h.collider != c) continue;
            // Box2D reports fixtures in no fixed order, so a later piece may be the nearer one.
            if (fraction < h.fraction) h = {c, fraction, {point.x, point.y}, {normal.x, normal.y}};
            return 1;
        }
        hits.push_back({c, fraction, {point.x, point.y}, {normal.x, normal.y}});
        return 1;  // keep going to the end: every hit is wanted
    }
};

}  // namespace

std::vector<RaycastHit2D> PhysicsSystem::RaycastAll(Vec2 origin, Vec2 direction, float distance, int mask) {
    std::vector<RaycastHit2D> out;
    if (!shape::Finite(origin) || b2_->IsLocked() || std::isnan(distance)) return out;
    // A non-finite direction counts as length 0 and turns the ray into a point probe.
    const float len = shape::Finite(direction) ? direction.magnitude() : 0.f;
    const Vec2 dir = len > 1e-12f ? direction / len : Vec2{};
    // Shapes containing the origin first, at distance 0 (Box2D's ray skips them).
    const std::vector<Collider2D*> inside = OverlapPointAll(origin, mask);
    // With a zero direction the normal is zero as well, as there is nothing to point against.
    for (Collider2D* c : inside) out.push_back({c, origin, -dir, 0});
    // The negated comparison ends the query for zero and negative distances alike, leaving just
    // the colliders at the origin.
    if (len <= 1e-12f || !(distance > 0)) return out;

    // Cast no farther than the last shape: an endless ray becomes a finite segment.
    float reach = 0;
    // Fixtures are up to date here because OverlapPointAll has synced the transforms.
    for (Collider2D* c : colliders_) {
        for (b2Fixture* f : c->fixtures_) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
            for (b2Vec2 corner : {box.lowerBound, box.upperBound, b2Vec2(box.lowerBound.x, box.upperBound.y),
                                  b2Vec2(box.upperBound.x, box.lowerBound.y)})
                reach = std::max(reach, (Vec2{corner.x, corner.y} - origin).magnitude());
        }
    }
    // The farthest box corner bounds every shape. With one box from (3, 3) to (5, 4) and the
    // origin at (0, 0), reach is about 6.4 and an infinite ray is cast over 7.4 units. The extra
    // unit keeps shapes at the very end within the ray.
    const float cast = std::min(distance, reach + 1.f);
    // A reach of 0 means that no collider has a fixture away from the origin, so there is nothing
    // to hit.
    if (!(cast > 0) || reach == 0) return out;
    RayCollector rays;
    rays.mask = mask;
    rays.skip = &inside;
    const Vec2 end = origin + dir * cast;
    b2_->RayCast(&rays, {origin.x, origin.y}, {end.x, end.y});
    std::vector<RaycastHit2D> hits;
    for (const auto& h : rays.hits) {
        if (!h.collider->registered_) continue;
        // Box2D's fraction refers to the segment actually cast and not to the requested distance:
        // 0.5 of a 7.4 unit cast is 3.7.
        hits.push_back({h.collider, h.point, h.normal, h.fraction * cast});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
        // Distances are compared exactly, so only truly equal ones fall through to the top-most
        // rule and the ordering stays consistent.
        if (a.distance != b.distance) return a.distance < b.distance;
        return TopMostFirst(*a.collider, *b.collider);
    });
    // Appended behind the colliders containing the origin, which keep their own top-most order at
    // distance 0.
    out.insert(out.end(), hits.begin(), hits.end());
    return out;
}

}  // namespace eng
