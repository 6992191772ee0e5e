/*
 * Turns a radius and the inherited offset into one circle piece, built in local space and rebuilt
 * after the radius changes.
 */
#include "engine/physics/CircleCollider2D.h"

namespace eng {

ENG_REFLECT(CircleCollider2D) {
    r.property("radius", &CircleCollider2D::radius, &CircleCollider2D::setRadius).min(0);
}

void CircleCollider2D::setRadius(float r) {
    // Stored unchecked; a bad value is only reported when BuildPieces runs.
    radius_ = r;
    MarkShapeDirty();
}

void CircleCollider2D::BuildPieces(std::vector<shape::Piece>& out, std::string& error) const {
    // NaN would pass the `< 0` test, hence the separate finite check; a radius of 0 is accepted.
    if (!shape::Finite(radius_) || radius_ < 0 || !shape::Finite(offset())) {
        error = "radius must be finite and not negative";
        return;
    }
    shape::Piece p;
    p.circle = true;
    p.center = offset();
    p.radius = radius_;
    out.push_back(std::move(p));
}

}  // namespace eng
