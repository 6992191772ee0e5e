// A one-axis slider knob: the object the player grabs. It carries a 2D
// collider (and optionally an animator with the triggers "Zoom" and
// "Shrink"); the slider controller moves `movableObjectTransform` along one
// world axis, and the limit pair of that axis clamps it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace pp {

class Dragable : public eng::MonoBehaviour {
    ENG_CLASS(Dragable, eng::MonoBehaviour)
public:
    enum class TypeDrag { horizontal = 0, vertical = 1 };

    // Limits, world x (left/right) or world y (up/down); a pair counts only
    // when both of its ends are set.
    eng::Ref<eng::Transform> maxLeft;
    eng::Ref<eng::Transform> maxRight;
    eng::Ref<eng::Transform> maxUp;
    eng::Ref<eng::Transform> maxDown;
    TypeDrag typeDrag = TypeDrag::horizontal;
    // The object that actually moves; this object's own transform when unset.
    eng::Ref<eng::Transform> movableObjectTransform;
    // When true the slider no longer moves (set by the pieces that use it).
    bool isCompleted = false;

    // The moving object: `movableObjectTransform`, or this object's own
    // transform before Start has filled it in.
    eng::Transform& MovingTransform();

    // Clamp the moving object's world x (y) into the horizontal (vertical)
    // limits; the other coordinates stay.
    void CheckHorizontal();
    void CheckVertical();

    void Start() override;
};

}  // namespace pp

ENG_ENUM(pp::Dragable::TypeDrag, horizontal, vertical)
