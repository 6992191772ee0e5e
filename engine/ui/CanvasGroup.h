// Group settings for a UI subtree: alpha multiplies the colour alpha of every
// graphic on this object and below (nested groups multiply); interactable =
// false makes buttons below non-interactable; blocksRaycasts = false lets
// pointer events pass through the graphics below.
#pragma once

#include "engine/core/Component.h"

namespace eng {

class CanvasGroup : public Behaviour {
    ENG_CLASS(CanvasGroup, Behaviour)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product over the enabled groups on `go` and its parents.
    struct Effect {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };
    static Effect EffectOn(const GameObject& go);
    // Folds this group's settings into `e`.
    void CombineInto(Effect& e) const;
};

}  // namespace eng
