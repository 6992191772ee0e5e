/*
 * Combines nested canvas groups into one effect by walking from an object up to its root,
 * multiplying alphas and ANDing the two flags, so one false flag anywhere on the path wins.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace eng {

ENG_REFLECT(CanvasGroup) {
    r.field("alpha", &CanvasGroup::alpha).range(0, 1);
    r.field("interactable", &CanvasGroup::interactable);
    r.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

CanvasGroup::Effect CanvasGroup::EffectOn(const GameObject& go) {
    Effect e;
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (g && g->enabled() && !g->destroyRequested()) g->CombineInto(e);
        }
    return e;
}

void CanvasGroup::CombineInto(Effect& e) const {
    // Code can set the public field outside 0..1, hence the clamp; 0.5 inside 0.5 gives 0.25.
    e.alpha *= std::clamp(alpha, 0.f, 1.f);
    e.interactable = e.interactable && interactable;
    e.blocksRaycasts = e.blocksRaycasts && blocksRaycasts;
}

}  // namespace eng
