/*
 * Registers the object's fields and ShowTarget with reflection. The bodies do no work:
 * MoveToTarget never calls the callback it is given, and isMoving answers false at all times.
 */
#include "game/levels/Tossable.h"

namespace pp {

ENG_REFLECT(Tossable) {
    r.field("isShowing", &Tossable::isShowing);
    r.field("isShowed", &Tossable::isShowed);
    r.field("distanceShowUp", &Tossable::distanceShowUp);
    r.field("speedShowUp", &Tossable::speedShowUp);
    r.field("index", &Tossable::index);
    r.field("spriteRenderer", &Tossable::spriteRenderer);
    r.method("ShowTarget", &Tossable::ShowTarget);
}

void Tossable::ShowTarget() {}
void Tossable::MoveToTarget(eng::Vec3, std::function<void()>) {}
bool Tossable::isMoving() const { return false; }
void Tossable::Start() {}
void Tossable::Update() {}

}  // namespace pp
