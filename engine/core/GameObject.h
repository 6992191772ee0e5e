// Scene objects: a transform, a list of components, name, tag, layer and the
// active flag. Created and destroyed through the World.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace eng {

class Transform;
class World;

class GameObject final : public Object {
    ENG_CLASS(GameObject, Object)
public:
    GameObject();
    ~GameObject() override;

    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor active; false for templates and for
    // objects still being built by a loader.
    bool activeInHierarchy() const;
    // Sends Awake / OnEnable / OnDisable to the affected subtree at once.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Part of a loaded template (never active, never found, never updated).
    bool isTemplate() const { return isTemplate_; }
    // "Parent/Child/This".
    std::string path() const;

    // Components on this object only; disabled ones included, ones whose
    // Destroy() is pending skipped.
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    Component* GetComponent(const TypeInfo& t) const;
    // This object first, then descendants depth-first in sibling order.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    template <class T> T* AddComponent();
    Component* AddComponent(const TypeInfo& t);

    // Every component, the transform first.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the reflected method on every component that has it (animation events).
    // Returns the number of components called.
    int SendMessage(std::string_view method, const MethodArg& arg = {});

private:
    friend class World;
    friend class Transform;
    Component* AttachComponent(std::unique_ptr<Component> c);

    World* world_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool isTemplate_ = false;
    bool dormant_ = false;  // being built by a loader or Instantiate; woken by World::Wake
    std::size_t slot_ = 0;  // index in the world's object table
};

// ---------------------------------------------------------------------------

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->destroyRequested())
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyRequested())
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
    return out;
}

template <class T>
T* GameObject::AddComponent() {
    auto c = std::make_unique<T>();
    return static_cast<T*>(AttachComponent(std::move(c)));
}

}  // namespace eng

#include "engine/core/Transform.h"

namespace eng {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && !isTemplate_) return nullptr;
    if (auto* p = GetComponent<T>()) return p;
    for (Transform* child : transform_->children()) {
        GameObject& go = child->gameObject();
        if (!includeInactive && !go.activeSelf()) continue;
        if (auto* p = go.GetComponentInChildren<T>(includeInactive)) return p;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy() && !isTemplate_) return out;
    auto own = GetComponents<T>();
    out.insert(out.end(), own.begin(), own.end());
    for (Transform* child : transform_->children()) {
        GameObject& go = child->gameObject();
        if (!includeInactive && !go.activeSelf()) continue;
        auto sub = go.GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent())
        if (auto* p = t->gameObject().GetComponent<T>()) return p;
    return nullptr;
}

}  // namespace eng
