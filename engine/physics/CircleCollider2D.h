// A circle of `radius` (local units) around the offset. It stays round under
// non-uniform scale, using the larger of the x and y scales.
#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

class CircleCollider2D : public Collider2D {
    ENG_CLASS(CircleCollider2D, Collider2D)
public:
    float radius() const { return radius_; }
    void setRadius(float r);

protected:
    void BuildPieces(std::vector<shape::Piece>& out, std::string& error) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace eng
