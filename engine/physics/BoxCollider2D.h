// A rectangle of `size` (local units) centred on the offset.
#pragma once

#include "engine/physics/Collider2D.h"

namespace eng {

class BoxCollider2D : public Collider2D {
    ENG_CLASS(BoxCollider2D, Collider2D)
public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 s);

protected:
    void BuildPieces(std::vector<shape::Piece>& out, std::string& error) const override;

private:
    Vec2 size_{1, 1};
};

}  // namespace eng
