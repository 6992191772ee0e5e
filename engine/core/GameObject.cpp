/*
 * Handles whether a scene object is active, finds and adds components by runtime type, and calls
 * reflected methods on them. Activity depends on the whole parent chain, so SetActive compares the
 * effective state before and after the change and passes only real transitions to the World. Added
 * components go through AttachComponent, which gives them an owner and then registers them.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

GameObject::GameObject() = default;

GameObject::~GameObject() {
    // Components go in reverse order of addition; the transform last.
    while (!components_.empty()) components_.pop_back();
}

bool GameObject::activeInHierarchy() const {
    if (isTemplate_) return false;
    for (const Transform* t = transform_; t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        if (!go.activeSelf_ || go.dormant_) return false;
    }
    return true;
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    // The new flag is already stored, so a template or an object awaiting destruction keeps it
    // without any World call.
    if (isTemplate_ || destroyRequested()) return;
    const bool now = activeInHierarchy();
    // Under an inactive parent, was and now are both false, so neither call is made.
    if (!was && now) world_->Activate(*this);
    else if (was && !now) world_->Deactivate(*this);
}

std::string GameObject::path() const {
    std::string p = name;
    for (const Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
    return p;
}

Component* GameObject::GetComponent(const TypeInfo& t) const {
    for (const auto& c : components_)
        if (!c->destroyRequested() && c->type().IsA(t)) return c.get();
    return nullptr;
}

Component* GameObject::AddComponent(const TypeInfo& t) {
    if (!t.isComponent || !t.create) {
        Debug::LogError("AddComponent: '" + t.name + "' is not a component class that can be created");
        return nullptr;
    }
    if (t.IsA(Transform::StaticType())) {
        Debug::LogError("AddComponent: an object has exactly one transform; '" + t.name + "' cannot be added to '" + name + "'");
        return nullptr;
    }
    std::unique_ptr<Object> o = t.create();
    // The isComponent test above justifies this unchecked downcast; ownership moves from o to c.
    std::unique_ptr<Component> c(static_cast<Component*>(o.release()));
    return AttachComponent(std::move(c));
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before registration, so the World receives a component that already knows
    // its object.
    raw->gameObject_ = this;
    components_.push_back(std::move(c));
    world_->RegisterComponent(*raw);
    return raw;
}

int GameObject::SendMessage(std::string_view method, const MethodArg& arg) {
    // Snapshot: a handler may add or destroy components.
    std::vector<Ref<Component>> targets;
    targets.reserve(components_.size());
    for (const auto& c : components_) targets.emplace_back(c.get());
    int called = 0;
    for (auto& r : targets)
        if (Component* c = r.get())
            if (CallMethod(*c, method, arg)) ++called;
    return called;
}

ENG_REFLECT(GameObject) {}

}  // namespace eng
