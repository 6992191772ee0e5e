// Base of the 2D colliders. The shape follows the object's world transform
// (position, rotation and scale) and is rebuilt whenever the scale changes.
// A collider moves with the nearest Rigidbody2D on its object or a parent;
// without one it is static and follows its transform.
//
// Queries and contact messages see only enabled colliders on objects active
// in the hierarchy; bounds() and OverlapPoint() work from the geometry and
// answer for any collider, also a disabled one or one in a template.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/ShapeMath.h"

class b2Body;
class b2Fixture;

namespace eng {

class PhysicsSystem;
class Rigidbody2D;

class Collider2D : public Behaviour {
    ENG_CLASS(Collider2D, Behaviour)
public:
    Collider2D();
    ~Collider2D() override;

    // Triggers report overlaps (trigger messages) and do not push anything.
    bool isTrigger() const { return isTrigger_; }
    void setIsTrigger(bool t);
    // Shift of the shape in the object's local space (scaled with it).
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o);

    // World-space box around the shape, rotation and scale included.
    Bounds bounds() const;
    // The nearest Rigidbody2D on this object or a parent; null when static.
    Rigidbody2D* attachedRigidbody() const;
    // The world point lies inside the shape or on its edge.
    bool OverlapPoint(Vec2 worldPoint) const;

    // The shape as convex pieces and circles in the object's local space
    // (offset applied, not yet scaled), cached until the shape changes.
    // Bad data (a negative size, a path of two points) gives no pieces and
    // sets `error`.
    const std::vector<shape::Piece>& localPieces(std::string* error = nullptr) const;
    // The pieces in world space.
    std::vector<shape::Piece> worldPieces() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    // Builds the local pieces; called when the cache is stale.
    virtual void BuildPieces(std::vector<shape::Piece>& out, std::string& error) const = 0;
    // The geometry changed: rebuilt before the next step or query.
    void MarkShapeDirty();

private:
    friend class PhysicsSystem;
    bool isTrigger_ = false;
    Vec2 offset_;

    mutable std::vector<shape::Piece> pieces_;
    mutable std::string piecesError_;
    mutable bool piecesValid_ = false;

    // Physics-world state, kept by PhysicsSystem.
    PhysicsSystem* system_ = nullptr;  // from Awake until destroyed
    bool registered_ = false;          // in the physics world (active and enabled)
    b2Body* ownBody_ = nullptr;        // static body of a collider without a rigid body
    b2Body* body_ = nullptr;           // the body the fixtures are on
    Rigidbody2D* attached_ = nullptr;
    std::vector<b2Fixture*> fixtures_;
    shape::Affine2 fixtureFrame_;      // collider-to-body map the fixtures were built with
    uint64_t syncedVersion_ = ~uint64_t{0};
    bool shapeDirty_ = true;
    std::string reportedError_;        // last geometry error logged, so it is logged once
    mutable int listensStep_ = -1;     // step of the cached "a script hears this collider"
    mutable bool listens_ = false;
};

}  // namespace eng
