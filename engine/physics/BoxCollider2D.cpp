/*
 * Reflects a box's size with its validity check and turns size and offset into a single
 * four-cornered piece.
 */
#include "engine/physics/BoxCollider2D.h"


namespace eng {

ENG_REFLECT(BoxCollider2D) {
    r.property("size", &BoxCollider2D::size, &BoxCollider2D::setSize);
    r.validator([](const BoxCollider2D& b, const auto& report) {
        const Vec2 s = b.size();
        if (!shape::Finite(s) || s.x < 0 || s.y < 0) report("size", "must be finite and not negative");
    });
}

void BoxCollider2D::setSize(Vec2 s) {
    size_ = s;
    MarkShapeDirty();
}

void BoxCollider2D::BuildPieces(std::vector<shape::Piece>& out, std::string& error) const {
    const Vec2 o = offset();
    // The setter stores any value, so the size is checked again here; on a fault `out` stays
    // untouched.
    if (!shape::Finite(size_) || !shape::Finite(o) || size_.x < 0 || size_.y < 0) {
        error = "size must be finite and not negative";
        return;
    }
    const Vec2 h = size_ * 0.5f;
    shape::Piece p;
    // Size (2,1) at offset (3,0) gives (2,-0.5), (4,-0.5), (4,0.5), (2,0.5).
    p.points = {o + Vec2{-h.x, -h.y}, o + Vec2{h.x, -h.y}, o + Vec2{h.x, h.y}, o + Vec2{-h.x, h.y}};
    out.push_back(std::move(p));
}

}  // namespace eng
