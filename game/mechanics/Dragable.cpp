#include "game/mechanics/Dragable.h"

namespace pp {

ENG_REFLECT(Dragable) {
    r.field("maxLeft", &Dragable::maxLeft);
    r.field("maxRight", &Dragable::maxRight);
    r.field("maxUp", &Dragable::maxUp);
    r.field("maxDown", &Dragable::maxDown);
    r.field("typeDrag", &Dragable::typeDrag);
    r.field("movableObjectTransform", &Dragable::movableObjectTransform);
    r.field("isCompleted", &Dragable::isCompleted);
}

void Dragable::Start() {
    if (!movableObjectTransform) movableObjectTransform = &transform();
}

eng::Transform& Dragable::MovingTransform() {
    return movableObjectTransform ? *movableObjectTransform : transform();
}

// The limit is a clamp, not a stop: a knob held at an end moves away from it
// as soon as the finger turns back.
void Dragable::CheckHorizontal() {
    if (!maxLeft || !maxRight) return;
    eng::Transform& t = MovingTransform();
    eng::Vec3 p = t.position();
    const float left = maxLeft->position().x, right = maxRight->position().x;
    if (p.x <= left)
        p.x = left;
    else if (p.x >= right)
        p.x = right;
    else
        return;
    t.setPosition(p);
}

void Dragable::CheckVertical() {
    if (!maxUp || !maxDown) return;
    eng::Transform& t = MovingTransform();
    eng::Vec3 p = t.position();
    const float down = maxDown->position().y, up = maxUp->position().y;
    if (p.y <= down)
        p.y = down;
    else if (p.y >= up)
        p.y = up;
    else
        return;
    t.setPosition(p);
}

}  // namespace pp
