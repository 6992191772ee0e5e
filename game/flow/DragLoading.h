// The slide-to-play handle: dragged right along its track; reaching the end
// settles it and swaps the loading art for the menu object.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace pp {

class DragLoading : public eng::MonoBehaviour {
    ENG_CLASS(DragLoading, eng::MonoBehaviour)
public:
    std::vector<eng::Ref<eng::Transform>> checkPoints;  // [0] track end, [1] settle point
    eng::Ref<eng::GameObject> menuObject;
    eng::Ref<eng::GameObject> loading2;
    eng::Ref<eng::RectTransform> canvasRect;
    // The transform grabbed at the last touch-down; cleared by a touch-down on
    // nothing, so only a drag that starts on a collider moves the handle.
    eng::Ref<eng::Transform> dragable;

    bool isCompleted() const { return isCompleted_; }

    void Start() override;
    void Update() override;

private:
    eng::Vec3 offset_;
    bool isCompleted_ = false;
    eng::Vec3 initialPosition_;
    bool warned_ = false;  // a set-up fault was logged once
};

}  // namespace pp
