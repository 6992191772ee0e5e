// Scene and template files: JSON descriptions of objects, their components
// and field values (format: docs/scene-format.md).
//
// Loading builds every object dormant, adds the components, sets the
// `enabled` and `active` flags, then sets the field values in a second pass
// once every object of the file exists (so references by id can point
// anywhere in the file). A scene's roots are then woken in file order; a
// template is built from template objects and never woken. A file with any
// fault builds nothing: what was created is destroyed again at once.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class GameObject;
class World;

// One fault in a scene or template file. Empty parts do not apply.
struct SceneError {
    std::string file;        // as given to the loader: "levels/cups.json"
    std::string objectPath;  // "Root/Cup"
    std::string component;   // "Tossable"; "transform" for the transform's values
    std::string field;       // "speed", "pieces[2]", "config.delay"
    std::string message;     // what was expected and what was found

    // levels/cups.json: object 'Root/Cup': component 'Tossable': field 'speed': expected a number, found "fast"
    std::string what() const;
};

// All errors, one per line.
std::string FormatErrors(const std::vector<SceneError>& errors);

class SceneLoadError : public std::runtime_error {
public:
    explicit SceneLoadError(std::vector<SceneError> errors);
    const std::vector<SceneError>& errors() const { return errors_; }

private:
    std::vector<SceneError> errors_;
};

struct SceneLoadResult {
    std::vector<GameObject*> roots;  // in file order; empty when loading failed
    std::vector<SceneError> errors;

    bool ok() const { return errors.empty(); }
    explicit operator bool() const { return ok(); }
};

struct SceneLoadOptions {
    bool isTemplate = false;  // exactly one root, built as template objects, never woken
    bool wake = true;         // scenes: wake the roots once built
    // Validation: also run each class's validate hook. Faults still build nothing.
    bool runValidateHooks = false;
};

class SceneLoader {
public:
    // `path` is an asset name under the assets folder ("scenes/main.json");
    // an absolute path is read as it is (the runner's --scene, test fixtures).
    static SceneLoadResult LoadScene(const std::string& path, World& world);
    // The same, throwing SceneLoadError (its what() is every error, one per line).
    static std::vector<GameObject*> LoadSceneOrThrow(const std::string& path, World& world);
    // A template file; prefer TemplateCache::Get, which loads each file once.
    static SceneLoadResult LoadTemplate(const std::string& path, World& world);

    static SceneLoadResult Load(const std::string& path, World& world, const SceneLoadOptions& options);
    // Scene data given as text; `fileLabel` names it in errors.
    static SceneLoadResult LoadText(std::string_view text, const std::string& fileLabel, World& world,
                                    const SceneLoadOptions& options);

    // Reads a scene file's text: "" with `error` set when it is missing or outside the assets folder.
    static bool ReadFile(const std::string& path, std::string& text, std::string& error);
};

}  // namespace eng
