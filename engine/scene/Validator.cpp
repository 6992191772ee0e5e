#include "engine/scene/Validator.h"

#include "engine/core/TextFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/World.h"

namespace eng {

namespace fs = std::filesystem;

std::vector<SceneError> Validator::ValidateFile(const std::string& path, bool isTemplate) {
    // A world of its own: the file's objects (and any templates it names) go
    // away with it, and its destructor makes the previous world current again.
    World scratch;
    SceneLoadOptions o;
    o.isTemplate = isTemplate;
    o.wake = false;
    o.runValidateHooks = true;
    return SceneLoader::Load(path, scratch, o).errors;
}

bool Validator::IsTemplatePath(const std::string& relativePath) {
    fs::path p(relativePath);
    for (const auto& part : p.parent_path())
        if (part == "scenes") return false;
    return true;
}

std::vector<std::string> Validator::FindSceneFiles(const std::string& rootDir) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!fs::is_directory(rootDir, ec)) return out;
    for (auto it = fs::recursive_directory_iterator(rootDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::string rel = fs::relative(it->path(), rootDir, ec).generic_string();
        if (ec) continue;
        const std::string first = fs::path(rel).begin()->string();
        bool scene = first == "scenes";
        if (!scene) {
            // Elsewhere (level folders included, which also hold solutions,
            // atlas settings and the catalogue), files that look like scene
            // data count, and so does JSON that does not parse at all
            // (nothing under assets should).
            std::string text;
            ReadTextFile(it->path().string(), text);
            Json j = Json::parse(text, nullptr, false);
            scene = j.is_discarded() || (j.is_object() && j.contains("objects"));
        }
        if (scene) out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

namespace {
std::vector<std::pair<std::string, std::string>>& dataAssets() {
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}
}  // namespace

void Validator::RegisterDataAsset(std::string suffix, std::string assetClass) {
    dataAssets().emplace_back(std::move(suffix), std::move(assetClass));
}

ValidationReport Validator::ValidateAssets() {
    ValidationReport r;
    r.files = FindSceneFiles(Assets::root());
    for (const auto& f : r.files) {
        auto errors = ValidateFile(f, IsTemplatePath(f));
        r.errors.insert(r.errors.end(), errors.begin(), errors.end());
    }
    // Data assets (clips, controllers, ...) nobody has loaded yet still get
    // checked, so a broken file shows up before a level first plays it.
    std::error_code ec;
    const std::string& root = Assets::root();
    if (!fs::is_directory(root, ec)) return r;
    std::vector<std::pair<std::string, std::string>> found;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string rel = fs::relative(it->path(), root, ec).generic_string();
        if (ec) continue;
        for (const auto& [suffix, cls] : dataAssets())
            if (rel.size() > suffix.size() && rel.ends_with(suffix)) found.emplace_back(rel, cls);
    }
    std::sort(found.begin(), found.end());
    for (const auto& [rel, cls] : found) {
        r.files.push_back(rel);
        std::string error;
        if (!Assets::LoadUntyped(cls, rel, error)) r.errors.push_back({rel, "", "", "", error});
    }
    return r;
}

}  // namespace eng
