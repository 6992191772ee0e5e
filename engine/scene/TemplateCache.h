// Loaded templates, one per file and world (the cache lives in the world's
// context). A template's objects live in the world as template objects
// (never active, found or updated); instantiate copies of the root with
// World::Instantiate.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"

namespace eng {

class TemplateCache {
public:
    // The root of the template file `path` (an asset name: "levels/cups.json")
    // in `world`, loaded on first use. Null when it does not load; the faults
    // go to `errors` when given. A template that refers to itself, directly or
    // through others, does not load.
    static GameObject* Get(World& world, const std::string& path, std::vector<SceneError>* errors = nullptr);
    // The same, with the faults as one text.
    static GameObject* Get(World& world, const std::string& path, std::string& error);
    // Forgets the world's cached templates (their objects stay in the world),
    // so the next Get reads the files again.
    static void Clear(World& world);
    // The same for the current world.
    static void Clear();
};

}  // namespace eng
