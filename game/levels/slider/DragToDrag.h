// A follower that slides along its own axis by twice the slider's travel and
// locks onto its target spot when every finger is up near it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/mechanics/Dragable.h"

namespace pp {

class DragToDrag : public eng::MonoBehaviour {
    ENG_CLASS(DragToDrag, eng::MonoBehaviour)
public:
    // Top/Down move along the object's own up axis, Left/Right along its right axis.
    enum class TypeDrag { Top = 0, Down = 1, Left = 2, Right = 3 };

    static constexpr float kLockDistance = 0.2f;  // world units, 3D

    TypeDrag typeDrag = TypeDrag::Top;
    eng::Ref<Dragable> dragable;
    eng::Ref<eng::Transform> targetTransform;
    bool isCompleted = false;
    eng::Vec3 _lastPosition{};  // the slider's moving-object position last frame

    void Start() override;
    void Update() override;
};

}  // namespace pp

ENG_ENUM(pp::DragToDrag::TypeDrag, Top, Down, Left, Right)
