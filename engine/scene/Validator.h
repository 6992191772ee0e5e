// Checks scene and template files without running them: each file is loaded
// into a scratch world by the same code as the game uses (nothing is woken),
// and every fault is reported with its file, object, component and field:
// unknown keys, components or fields, wrong value types, dangling references,
// missing assets and templates, duplicate ids, abstract or non-component
// classes, the fields' attributes (required, min, above, range, finite) and
// each class's own validate checks.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

#include "engine/scene/SceneLoader.h"

namespace eng {

struct ValidationReport {
    std::vector<std::string> files;  // what was checked, as asset names
    std::vector<SceneError> errors;
    bool ok() const { return errors.empty(); }
};

class Validator {
public:
    // One file: an asset name ("levels/cups.json") or an absolute path.
    static std::vector<SceneError> ValidateFile(const std::string& path, bool isTemplate);
    // Every scene-data file under the assets folder (Assets::root()), and
    // every data asset with a registered file suffix, loaded by its loader.
    static ValidationReport ValidateAssets();

    // Files under the assets folder ending in `suffix` (".clip.json") are
    // loaded as `assetClass` by ValidateAssets; a load error is a fault.
    static void RegisterDataAsset(std::string suffix, std::string assetClass);

    // Scene-data files under `rootDir`, as paths relative to it, sorted: every
    // *.json under scenes/, and any other *.json whose top level is an object
    // with "objects" or that is not valid JSON (a level folder's template is
    // found this way; its solution and atlas settings are not scene data).
    static std::vector<std::string> FindSceneFiles(const std::string& rootDir);
    // The attribute checks of every field of `type` (base classes first) on the
    // object at `self` (as the reflection tables address it); nested records
    // and lists of records are checked too, named "outer.inner", "list[2].inner".
    static void CheckFieldLimits(const TypeInfo& type, const void* self,
                                 const std::function<void(std::string_view field, std::string_view message)>& report);

    // Every check of one loaded object: its fields' attributes, then each
    // class's validate hook from the most derived class to the base.
    static void CheckObject(const Object& object,
                            const std::function<void(std::string_view field, std::string_view message)>& report);

    // Files in a folder named "scenes" are scenes; all other scene data are templates.
    static bool IsTemplatePath(const std::string& relativePath);
};

}  // namespace eng
