// A body moved by the physics step. Dynamic bodies fall, are pushed by
// forces and collisions and write their pose back to the transform after
// every step; kinematic bodies move by their velocity only; static ones stay
// where their transform puts them. Moving the transform of any of them
// teleports the body before the next step or query.
//
// Every setter takes effect at once (also between steps). The mass is the
// value given (default 1), not derived from the shapes' area.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

class b2Body;

namespace eng {

class PhysicsSystem;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// Bits of Rigidbody2D::constraints.
namespace RigidbodyConstraints2D {
inline constexpr int None = 0;
inline constexpr int FreezePositionX = 1;
inline constexpr int FreezePositionY = 2;
inline constexpr int FreezeRotation = 4;
inline constexpr int FreezePosition = FreezePositionX | FreezePositionY;
inline constexpr int FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints2D

class Rigidbody2D : public Component {
    ENG_CLASS(Rigidbody2D, Component)
public:
    Rigidbody2D();
    ~Rigidbody2D() override;

    RigidbodyType2D bodyType() const { return bodyType_; }
    void setBodyType(RigidbodyType2D t);
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float g);
    float mass() const { return mass_; }
    // Must be a finite number above 0; another value is kept (the validator
    // reports it) but logged, and the body moves as if it weighed 1.
    void setMass(float m);
    float effectiveMass() const;
    // RigidbodyConstraints2D bits.
    int constraints() const { return constraints_; }
    void setConstraints(int c);
    bool freezeRotation() const { return (constraints_ & RigidbodyConstraints2D::FreezeRotation) != 0; }
    void setFreezeRotation(bool f);

    // World units per second; degrees per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    // A force in world units (mass x units / s^2), added up until the next
    // step, which changes the velocity by force x step / mass. Only dynamic
    // bodies react; the sum is dropped after that step.
    void AddForce(Vec2 force);
    Vec2 pendingForce() const { return force_; }

    // Whether the body is resting (Box2D lets bodies sleep after a while).
    bool IsSleeping() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsSystem;
    void ApplyFlags();

    RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
    float gravityScale_ = 1;
    float mass_ = 1;
    int constraints_ = RigidbodyConstraints2D::None;
    Vec2 velocity_;         // kept while the body is not in the physics world
    float angularVelocity_ = 0;
    Vec2 force_;

    PhysicsSystem* system_ = nullptr;
    b2Body* body_ = nullptr;
    uint64_t syncedVersion_ = ~uint64_t{0};
    Vec2 syncedPosition_;   // the pose last exchanged with the transform
    float syncedAngle_ = 0; // radians
};

}  // namespace eng

ENG_ENUM(eng::RigidbodyType2D, Dynamic, Kinematic, Static)
