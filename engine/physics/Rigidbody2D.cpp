/*
 * Keeps the settings of a rigid body in plain fields and passes them on to its Box2D body while
 * one exists. Awake takes one use of the world's PhysicsSystem, enabling and disabling add and
 * remove the component there, and the destructor gives the use back. Nothing here creates the
 * Box2D body, so the setters test body_ and otherwise just store the value. Velocities are read
 * from Box2D while there is a body and from the fields when there is none.
 */
#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"

namespace eng {

ENG_REFLECT(Rigidbody2D) {
    r.property("bodyType", &Rigidbody2D::bodyType, &Rigidbody2D::setBodyType);
    r.property("gravityScale", &Rigidbody2D::gravityScale, &Rigidbody2D::setGravityScale).finite();
    r.property("mass", &Rigidbody2D::mass, &Rigidbody2D::setMass).above(0);
    r.property("constraints", &Rigidbody2D::constraints, &Rigidbody2D::setConstraints);
    r.property("velocity", &Rigidbody2D::velocity, &Rigidbody2D::setVelocity);
    r.property("angularVelocity", &Rigidbody2D::angularVelocity, &Rigidbody2D::setAngularVelocity);
    // Read-only because it is just one bit of constraints, which is already a property.
    r.readonly("freezeRotation", &Rigidbody2D::freezeRotation);
}

namespace {

b2BodyType ToBox2D(RigidbodyType2D t) {
    switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
    }
    // Dynamic leaves the switch by break, so a value outside the enum also ends up dynamic.
    return b2_dynamicBody;
}

std::string Where(const Rigidbody2D& b) { return b.attached() ? " on '" + b.gameObject().path() + "'" : std::string(); }

}  // namespace

Rigidbody2D::Rigidbody2D() = default;

Rigidbody2D::~Rigidbody2D() {
    if (system_) {
        // Forget has to come before Release, since releasing the last use frees the system.
        system_->Forget(*this);
        system_->Release();
    }
}

void Rigidbody2D::ApplyFlags() {
    if (!body_) return;
    // Setting the type only when it differs spares the contacts when just the constraints changed.
    if (body_->GetType() != ToBox2D(bodyType_)) {
        body_->SetType(ToBox2D(bodyType_));
        // SetType drops the body's contacts; a teleport in place makes Box2D
        // look for them again in the next step instead of the one after.
        body_->SetTransform(body_->GetPosition(), body_->GetAngle());
    }
    body_->SetGravityScale(gravityScale_);
    body_->SetFixedRotation(freezeRotation());
    system_->ApplyMass(*this);  // SetType and SetFixedRotation reset Box2D's mass
    body_->SetAwake(bodyType_ != RigidbodyType2D::Static);
}

void Rigidbody2D::setBodyType(RigidbodyType2D t) {
    bodyType_ = t;
    if (body_) {
        // Box2D drops the velocity of static bodies; keep what a later dynamic body should start from.
        if (t == RigidbodyType2D::Static) velocity_ = {};
        ApplyFlags();
    }
}

void Rigidbody2D::setGravityScale(float g) {
    // Refusing NaN and infinity here keeps them out of the solver; the old scale stays in force.
    if (!std::isfinite(g)) {
        Debug::LogError("Rigidbody2D" + Where(*this) + ": gravityScale must be a finite number; kept " + std::to_string(gravityScale_));
        return;
    }
    gravityScale_ = g;
    if (body_) {
        body_->SetGravityScale(g);
        // A sleeping body is not integrated, so without waking it the new gravity would go
        // unnoticed.
        body_->SetAwake(bodyType_ != RigidbodyType2D::Static);
    }
}

void Rigidbody2D::setMass(float m) {
    mass_ = m;
    // Written as !(m > 0) so that NaN is caught too.
    if (!(m > 0) || !std::isfinite(m))
        Debug::LogError("Rigidbody2D" + Where(*this) + ": mass must be a finite number above 0, got " + std::to_string(m) +
                        "; the body moves as if it weighed 1");
    if (body_) system_->ApplyMass(*this);
}

float Rigidbody2D::effectiveMass() const { return mass_ > 0 && std::isfinite(mass_) ? mass_ : 1.f; }

void Rigidbody2D::setConstraints(int c) {
    if (c & ~RigidbodyConstraints2D::FreezeAll)
        Debug::LogError("Rigidbody2D" + Where(*this) + ": constraints " + std::to_string(c) +
                        " has unknown bits; only 1 (freeze x), 2 (freeze y) and 4 (freeze rotation) are used");
    // Unknown bits are logged but dropped: 12 is stored as 4, which freezes rotation only.
    constraints_ = c & RigidbodyConstraints2D::FreezeAll;
    if (freezeRotation()) angularVelocity_ = 0;
    if (body_) ApplyFlags();
}

void Rigidbody2D::setFreezeRotation(bool f) {
    // Leaves the position bits alone: 3 becomes 7 when freezing, and 7 goes back to 3.
    setConstraints(f ? (constraints_ | RigidbodyConstraints2D::FreezeRotation)
                     : (constraints_ & ~RigidbodyConstraints2D::FreezeRotation));
}

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return velocity_;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;
    velocity_ = v;
    if (body_ && bodyType_ != RigidbodyType2D::Static) body_->SetLinearVelocity({v.x, v.y});
}

float Rigidbody2D::angularVelocity() const {
    if (!body_) return angularVelocity_;
    // Box2D works in radians per second, the field and the interface in degrees: pi reads as 180.
    return body_->GetAngularVelocity() * Mathf::Rad2Deg;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond)) return;
    angularVelocity_ = freezeRotation() ? 0.f : degreesPerSecond;
    if (body_ && bodyType_ != RigidbodyType2D::Static && !freezeRotation()) body_->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::AddForce(Vec2 force) {
    // One infinite or NaN force would spoil the whole sum, as later additions could not bring it
    // back to a finite value.
    if (!std::isfinite(force.x) || !std::isfinite(force.y)) return;
    force_ += force;
}

bool Rigidbody2D::IsSleeping() const { return body_ && !body_->IsAwake(); }

void Rigidbody2D::Awake() {
    // The test keeps it to one Acquire per component, matching the single Release in the
    // destructor.
    if (!system_) system_ = &PhysicsSystem::Acquire(gameObject().world());
}

void Rigidbody2D::OnEnable() {
    if (system_) system_->Add(*this);
}

void Rigidbody2D::OnDisable() {
    if (system_) system_->Remove(*this);
}

}  // namespace eng
