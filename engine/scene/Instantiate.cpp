// Instantiate: a deep copy of an object's subtree whose references into the
// subtree point at the copies, while references outside it stay as they are.

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

struct CopyPlan {
    // Original object or component -> its copy (null: not copied, e.g. being destroyed).
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<const Component*, Component*>> components;  // transforms included
};

// Copies the serialized fields declared by `t` and its bases, stopping at `stop` (exclusive).
void CopyFields(const TypeInfo& t, const TypeInfo* stop, const void* src, void* dst,
                const std::function<Object*(Object*)>& remap) {
    if (&t == stop) return;
    if (t.base) CopyFields(*t.base, stop, src, dst, remap);
    for (const FieldInfo& f : t.fields)
        if (f.serialized) CopyField(f, src, dst, remap);
}

}  // namespace

GameObject* World::Instantiate(const GameObject& original, std::optional<Vec3> position, std::optional<Quat> rotation,
                               Transform* parent) {
    if (original.destroyRequested()) {
        Debug::LogError("Instantiate: '" + original.name + "' has been destroyed");
        return nullptr;
    }
    if (parent && (&parent->gameObject().world() != this || parent->gameObject().isTemplate())) {
        Debug::LogError("Instantiate: the parent '" + parent->gameObject().name + "' is not a scene object of this world");
        return nullptr;
    }

    CopyPlan plan;
    const TypeInfo& transformType = Transform::StaticType();

    // The subtree is listed first (parents before children), so a parent
    // inside it cannot make the copy part of what is being copied.
    struct Node { const GameObject* src; std::size_t parent; };
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<Node> nodes;
    std::vector<Node> stack{{&original, kNone}};
    while (!stack.empty()) {
        Node n = stack.back();
        stack.pop_back();
        const std::size_t index = nodes.size();
        nodes.push_back(n);
        const auto& children = n.src->transform().children();
        for (auto ch = children.rbegin(); ch != children.rend(); ++ch) {
            const GameObject& cg = (*ch)->gameObject();
            if (cg.destroyRequested()) plan.map.emplace(&cg, nullptr);
            else stack.push_back({&cg, index});
        }
    }

    // Pass 1: the objects and their components, dormant, in hierarchy order.
    std::vector<GameObject*> copies(nodes.size());
    plan.map.reserve(nodes.size() * 3);
    plan.components.reserve(nodes.size() * 2);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const GameObject& src = *nodes[i].src;
        const Transform& st = src.transform();
        const TypeInfo& tt = st.type();
        Transform* into = nodes[i].parent == kNone ? parent : &copies[nodes[i].parent]->transform();
        GameObject* go = CreateDormant(src.name, into, &tt == &transformType ? nullptr : &tt);
        copies[i] = go;
        go->tag = src.tag;
        go->layer = src.layer;
        go->SetActive(src.activeSelf());  // dormant: only records the flag

        // The local pose, exactly (including the Euler angles last written).
        Transform& dt = go->transform();
        dt.localPosition_ = st.localPosition_;
        dt.localRotation_ = st.localRotation_;
        dt.localScale_ = st.localScale_;
        dt.localEulerHint_ = st.localEulerHint_;
        dt.localEulerHintValid_ = st.localEulerHintValid_;
        dt.MarkWorldDirty();

        plan.map.emplace(&src, go);
        plan.map.emplace(&st, &dt);
        plan.components.emplace_back(&st, &dt);
        for (const auto& c : src.components()) {
            if (c.get() == &st) continue;
            if (c->destroyRequested()) {
                plan.map.emplace(c.get(), nullptr);
                continue;
            }
            Component* nc = go->AddComponent(c->type());
            plan.map.emplace(c.get(), nc);
            if (!nc) continue;
            if (auto* b = dynamic_cast<const Behaviour*>(c.get())) static_cast<Behaviour*>(nc)->setEnabled(b->enabled());
            plan.components.emplace_back(c.get(), nc);
        }
    }
    GameObject* copyRoot = copies.front();

    // Pass 2: field values, with references into the original subtree remapped.
    std::function<Object*(Object*)> remap = [&plan](Object* o) -> Object* {
        auto it = plan.map.find(o);
        if (it != plan.map.end()) return it->second;
        // A component destroyed earlier but still inside the subtree reads as null.
        if (auto* c = dynamic_cast<Component*>(o)) {
            auto owner = plan.map.find(&c->gameObject());
            if (owner != plan.map.end()) return nullptr;
        }
        return o;
    };
    for (const auto& [src, dst] : plan.components) {
        // The transform's own values were copied above; classes derived from it add theirs here.
        const TypeInfo* stop = dynamic_cast<const Transform*>(src) ? &transformType : nullptr;
        if (stop && &src->type() == stop) continue;
        CopyFields(src->type(), stop, SelfOf(*src), SelfOf(*dst), remap);
    }

    copyRoot->name = original.name + "(Clone)";
    if (position) copyRoot->transform().setPosition(*position);
    if (rotation) copyRoot->transform().setRotation(*rotation);

    // Awake and OnEnable run now when the copy is active in the hierarchy.
    Wake(*copyRoot);
    return copyRoot;
}

GameObject* Instantiate(const GameObject& original, std::optional<Vec3> position, std::optional<Quat> rotation,
                        Transform* parent) {
    return World::current().Instantiate(original, position, rotation, parent);
}

}  // namespace eng
