/*
 * Decides which of two renderers draws first, and registers the scene fields that renderers share.
 * DrawsBefore tries the cheap keys, sortingOrder and world z, and looks at the hierarchy only when
 * both tie. It then compares component positions on one object, or the parent chains of two
 * objects.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace eng {

ENG_REFLECT(Renderer) {
    r.abstract();
    r.field("sortingOrder", &Renderer::sortingOrder);
    r.field("maskInteraction", &Renderer::maskInteraction);
}

namespace {

// Position of `t` among its siblings (roots: among the world's roots).
int SiblingIndex(const Transform& t) {
    if (t.parent()) return t.GetSiblingIndex();
    const auto& roots = t.gameObject().world().roots();
    auto it = std::find(roots.begin(), roots.end(), &t);
    return it == roots.end() ? int(roots.size()) : int(it - roots.begin());
}

// Root first.
std::vector<const Transform*> Chain(const Transform& t) {
    std::vector<const Transform*> chain;
    for (const Transform* p = &t; p; p = p->parent()) chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

int ComponentIndex(const Component& c) {
    const auto& list = c.gameObject().components();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &c) return int(i);
    return int(list.size());
}

// Depth-first hierarchy order: -1 when a comes first, 1 when b does, 0 when equal.
int CompareHierarchy(const Renderer& a, const Renderer& b) {
    // Renderers on one object have identical chains, and the length test at the end would then
    // rank each after the other.
    if (&a.gameObject() == &b.gameObject()) {
        const int ia = ComponentIndex(a), ib = ComponentIndex(b);
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    }
    const auto ca = Chain(a.transform()), cb = Chain(b.transform());
    const std::size_t n = std::min(ca.size(), cb.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (ca[i] == cb[i]) continue;
        // The chains matched up to here, so these two share a parent or are both roots, which
        // makes their indices comparable.
        const int ia = SiblingIndex(*ca[i]), ib = SiblingIndex(*cb[i]);
        return ia < ib ? -1 : 1;
    }
    // One is an ancestor of the other: the parent draws first.
    return ca.size() < cb.size() ? -1 : 1;
}

}  // namespace

// Collect in RenderSystem.cpp repeats the order and z rules and gets the third from its stable
// sort, so a change to the rules belongs in both places.
bool Renderer::DrawsBefore(const Renderer& a, const Renderer& b) {
    if (&a == &b) return false;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    const float za = a.transform().position().z, zb = b.transform().position().z;
    if (za != zb) return za > zb;
    return CompareHierarchy(a, b) < 0;
}

}  // namespace eng
