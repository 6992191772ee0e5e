#include "game/levels/slider/DragToDrag.h"

#include "engine/input/Input.h"
#include "game/flow/GameManager.h"

namespace pp {

ENG_REFLECT(DragToDrag) {
    r.field("typeDrag", &DragToDrag::typeDrag);
    r.field("dragable", &DragToDrag::dragable).required();
    r.field("targetTransform", &DragToDrag::targetTransform).required();
    r.field("isCompleted", &DragToDrag::isCompleted);
}

void DragToDrag::Start() {
    if (dragable) _lastPosition = dragable->MovingTransform().position();
}

// No pause test: the follower keeps up with its slider whatever moved it.
void DragToDrag::Update() {
    const GameManager* gm = GameManager::Singleton;
    if ((gm && gm->isCompleted) || !dragable) return;
    const eng::Vec3 s = dragable->MovingTransform().position();
    eng::Transform& self = transform();

    // Judged on every frame without a finger, so a locked follower unlocks
    // when it is dragged away and let go far from the target.
    if (eng::Input::touchCount() <= 0 && targetTransform) {
        const eng::Vec3 target = targetTransform->position();
        if (eng::Vec3::Distance(self.position(), target) <= kLockDistance) {
            self.setPosition(target);
            isCompleted = true;
        } else {
            isCompleted = false;
        }
    }

    // Only the slider's x direction picks the sign, for a vertical slider too.
    const float d = eng::Vec3::Distance(s, _lastPosition);
    const bool rightward = s.x >= _lastPosition.x;
    eng::Vec3 axis{};
    bool positive = rightward;
    switch (typeDrag) {
    case TypeDrag::Top: axis = self.up(); break;
    case TypeDrag::Down: axis = self.up(); positive = !rightward; break;
    case TypeDrag::Right: axis = self.right(); break;
    case TypeDrag::Left: axis = self.right(); positive = !rightward; break;
    }
    const float step = (positive ? 2.f : -2.f) * d;
    if (d != 0) self.setPosition(self.position() + axis * step);
    _lastPosition = dragable->MovingTransform().position();
}

}  // namespace pp
