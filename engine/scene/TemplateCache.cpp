#include "engine/scene/TemplateCache.h"

#include <map>

#include "engine/core/Asset.h"
#include "engine/core/World.h"

namespace eng {

namespace {

// Loading happens on the main thread; templates may name other templates,
// so Get is re-entered while a file is being loaded (the loader refuses
// cycles before they get here).
struct CacheState {
    // Keyed by world and normalised path. A world that goes away frees the
    // objects, so its entries read as null and are dropped on the next miss.
    std::map<std::pair<const World*, std::string>, Ref<GameObject>> entries;
};

CacheState& state() {
    static CacheState s;
    return s;
}

}  // namespace

GameObject* TemplateCache::Get(World& world, const std::string& path, std::vector<SceneError>* errors) {
    auto fail = [&](std::string message) -> GameObject* {
        if (errors) errors->push_back({path, {}, {}, {}, std::move(message)});
        return nullptr;
    };
    std::string key = Assets::NormalName(path);
    if (key.empty()) return fail("'" + path + "' is not a path inside the assets folder");

    CacheState& s = state();
    auto id = std::make_pair(static_cast<const World*>(&world), key);
    if (auto it = s.entries.find(id); it != s.entries.end()) {
        if (GameObject* go = it->second.get()) return go;
        s.entries.erase(it);
    }
    // Drop entries of worlds that are gone.
    for (auto it = s.entries.begin(); it != s.entries.end();) {
        if (!it->second) it = s.entries.erase(it);
        else ++it;
    }

    SceneLoadResult r = SceneLoader::LoadTemplate(key, world);
    if (!r.ok()) {
        if (errors) errors->insert(errors->end(), r.errors.begin(), r.errors.end());
        return nullptr;
    }
    GameObject* root = r.roots.front();
    s.entries[id] = Ref<GameObject>(root);
    return root;
}

GameObject* TemplateCache::Get(World& world, const std::string& path, std::string& error) {
    std::vector<SceneError> errors;
    GameObject* go = Get(world, path, &errors);
    if (!go) error = FormatErrors(errors);
    return go;
}

void TemplateCache::Clear() { state().entries.clear(); }

}  // namespace eng
