/*
 * Answers component queries through the owning GameObject and reports enable changes to that
 * object's World. transform, tag and CompareTag go straight to the owner, so they need an attached
 * component.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace eng {

Transform& Component::transform() const { return gameObject_->transform(); }

const std::string& Component::tag() const { return gameObject_->tag; }

bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

void Behaviour::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // The flag is already changed here, so the world sees the new value. Detached components and
    // templates only store it.
    if (attached() && !gameObject().isTemplate()) gameObject().world().OnBehaviourEnabledChanged(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && attached() && gameObject().activeInHierarchy(); }

MonoBehaviour::MonoBehaviour() = default;
MonoBehaviour::~MonoBehaviour() = default;

ENG_REFLECT(Component) { r.abstract(); }
ENG_REFLECT(Behaviour) { r.abstract(); }
ENG_REFLECT(MonoBehaviour) { r.abstract(); }

}  // namespace eng
