/*
 * Forwards the static physics calls to the system of the current world. With no current world, or
 * no system registered for it, queries come back empty, the step count is 0 and a sync does
 * nothing. The single-hit forms run the whole query and take its first result, so they cost as
 * much as the all-hits forms.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

namespace {
// Uses Find and not Acquire: a query neither creates a system nor counts as a user of one.
PhysicsSystem* Current() {
    World* w = World::currentOrNull();
    return w ? PhysicsSystem::Find(*w) : nullptr;
}
}  // namespace

// Looked up when called, so the answer is the collider's body now, which may differ from the one
// at the time of the hit.
Rigidbody2D* RaycastHit2D::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit2D::transform() const { return collider ? &collider->transform() : nullptr; }

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    auto all = RaycastAll(origin, direction, distance, layerMask);
    return all.empty() ? RaycastHit2D{} : all.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
    PhysicsSystem* s = Current();
    return s ? s->RaycastAll(origin, direction, distance, layerMask) : std::vector<RaycastHit2D>{};
}

Collider2D* Physics2D::OverlapPoint(Vec2 point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point, int layerMask) {
    PhysicsSystem* s = Current();
    return s ? s->OverlapPointAll(point, layerMask) : std::vector<Collider2D*>{};
}

Collider2D* Physics2D::OverlapCircle(Vec2 center, float radius, int layerMask) {
    auto all = OverlapCircleAll(center, radius, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(Vec2 center, float radius, int layerMask) {
    PhysicsSystem* s = Current();
    return s ? s->OverlapCircleAll(center, radius, layerMask) : std::vector<Collider2D*>{};
}

void Physics2D::SyncTransforms() {
    if (PhysicsSystem* s = Current()) s->SyncTransforms();
}

int Physics2D::stepCount() {
    PhysicsSystem* s = Current();
    return s ? s->stepCount() : 0;
}

}  // namespace eng
