/*
 * Keeps a collider's geometry as lazily built local pieces and ties its life to the physics system
 * of its world. Awake acquires that system, enabling and disabling add and remove the collider,
 * and the destructor gives the system back. World pieces, bounds and point tests transform the
 * cached local pieces at each call and need no registration.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody2D.h"

namespace eng {

ENG_REFLECT(Collider2D) {
    r.abstract();
    r.property("isTrigger", &Collider2D::isTrigger, &Collider2D::setIsTrigger);
    r.property("offset", &Collider2D::offset, &Collider2D::setOffset);
}

Collider2D::Collider2D() = default;

Collider2D::~Collider2D() {
    // Forget has to come before Release, which may delete the system.
    if (system_) {
        system_->Forget(*this);
        system_->Release();
    }
}

// Leaves piecesValid_ alone: the geometry is the same, so the cached pieces still hold.
void Collider2D::setIsTrigger(bool t) {
    if (t == isTrigger_) return;
    isTrigger_ = t;
    shapeDirty_ = true;  // fixtures carry the sensor flag
}

void Collider2D::setOffset(Vec2 o) {
    offset_ = o;
    MarkShapeDirty();
}

void Collider2D::MarkShapeDirty() {
    piecesValid_ = false;
    shapeDirty_ = true;
}

const std::vector<shape::Piece>& Collider2D::localPieces(std::string* error) const {
    if (!piecesValid_) {
        pieces_.clear();
        piecesError_.clear();
        BuildPieces(pieces_, piecesError_);
        // Set after a failed build too, so bad data is not built again on each call.
        piecesValid_ = true;
    }
    if (error) *error = piecesError_;
    return pieces_;
}

std::vector<shape::Piece> Collider2D::worldPieces() const {
    std::vector<shape::Piece> out;
    if (!attached()) return out;
    const Transform& t = transform();
    const shape::Affine2 m = shape::Affine2::FromMatrix(t.localToWorldMatrix());
    const Vec3 s = t.lossyScale();
    const float circleScale = std::max(std::fabs(s.x), std::fabs(s.y));
    for (const shape::Piece& p : localPieces()) out.push_back(shape::Transformed(p, m, circleScale));
    return out;
}

Bounds Collider2D::bounds() const {
    if (!attached()) return {};
    const Vec3 pos = transform().position();
    const auto pieces = worldPieces();
    // Without pieces the infinite start values below would remain, so the result is an empty box
    // at the object's position.
    if (pieces.empty()) return {pos, {}};
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vec2 mn{inf, inf}, mx{-inf, -inf};
    for (const auto& p : pieces) shape::Extend(p, mn, mx);
    if (!shape::Finite(mn) || !shape::Finite(mx)) return {pos, {}};
    return Bounds::FromMinMax({mn.x, mn.y, pos.z}, {mx.x, mx.y, pos.z});
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return attached() ? gameObject().GetComponentInParent<Rigidbody2D>() : nullptr;
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    for (const auto& p : worldPieces())
        if (shape::Contains(p, worldPoint)) return true;
    return false;
}

void Collider2D::Awake() {
    // Acquire counts a user; the null check keeps it to one call, matched by the one Release in
    // the destructor.
    if (!system_) system_ = &PhysicsSystem::Acquire(gameObject().world());
}

void Collider2D::OnEnable() {
    if (system_) system_->Add(*this);
}

void Collider2D::OnDisable() {
    if (system_) system_->Remove(*this);
}

}  // namespace eng
