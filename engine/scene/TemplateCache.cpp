#include "engine/scene/TemplateCache.h"

#include <map>

#include "engine/core/Asset.h"
#include "engine/core/World.h"

namespace eng {

namespace {

// Loading happens on the main thread; templates may name other templates,
// so Get is re-entered while a file is being loaded (the loader refuses
// cycles before they get here). One cache per world, in its context: the
// templates are objects of that world and go with it.
struct CacheState {
    // Keyed by normalised path.
    std::map<std::string, Ref<GameObject>, std::less<>> entries;
};

}  // namespace

GameObject* TemplateCache::Get(World& world, const std::string& path, std::vector<SceneError>* errors) {
    auto fail = [&](std::string message) -> GameObject* {
        if (errors) errors->push_back({path, {}, {}, {}, std::move(message)});
        return nullptr;
    };
    std::string key = Assets::NormalName(path);
    if (key.empty()) return fail("'" + path + "' is not a path inside the assets folder");

    CacheState& s = world.context().get<CacheState>();
    if (auto it = s.entries.find(key); it != s.entries.end()) {
        if (GameObject* go = it->second.get()) return go;
        s.entries.erase(it);  // its object was destroyed by hand
    }

    SceneLoadResult r = SceneLoader::LoadTemplate(key, world);
    if (!r.ok()) {
        if (errors) errors->insert(errors->end(), r.errors.begin(), r.errors.end());
        return nullptr;
    }
    GameObject* root = r.roots.front();
    world.context().get<CacheState>().entries[key] = Ref<GameObject>(root);  // the load may have re-entered
    return root;
}

GameObject* TemplateCache::Get(World& world, const std::string& path, std::string& error) {
    std::vector<SceneError> errors;
    GameObject* go = Get(world, path, &errors);
    if (!go) error = FormatErrors(errors);
    return go;
}

void TemplateCache::Clear(World& world) { world.context().erase<CacheState>(); }

void TemplateCache::Clear() {
    if (World* w = World::currentOrNull()) Clear(*w);
}

}  // namespace eng
