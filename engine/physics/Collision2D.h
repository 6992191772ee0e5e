// What a collision message carries. Seen from the receiving script:
// `collider` is the one it ran into, `otherCollider` its own.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct ContactPoint2D {
    Vec2 point;       // world position
    Vec2 normal;      // unit, pointing from `collider` towards the receiver
    float separation = 0;  // negative while the shapes overlap
};

struct Collision2D {
    Collider2D* collider = nullptr;        // the incoming collider
    Collider2D* otherCollider = nullptr;   // the receiver's own collider
    Rigidbody2D* rigidbody = nullptr;      // the incoming collider's body (null: static)
    Rigidbody2D* otherRigidbody = nullptr;
    GameObject* gameObject = nullptr;      // the incoming collider's object
    Transform* transform = nullptr;
    std::vector<ContactPoint2D> contacts;  // empty in exit messages
    // Velocity of the incoming body minus the receiver's, taken before the
    // step resolved the contact (the impact speed in an enter message).
    Vec2 relativeVelocity;
};

}  // namespace eng
