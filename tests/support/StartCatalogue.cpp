#include "support/StartCatalogue.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace proctest {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
const json* FindComponent(const json& object, const std::string& type) {
    if (auto cs = object.find("components"); cs != object.end())
        for (const json& c : *cs)
            if (c.value("type", "") == type) return &c;
    if (auto children = object.find("children"); children != object.end())
        for (const json& child : *children)
            if (const json* found = FindComponent(child, type)) return found;
    return nullptr;
}
}  // namespace

std::vector<CatalogueLevel> StartSceneCatalogue(const fs::path& assets) {
    std::vector<CatalogueLevel> out;
    const fs::path scene = assets / "scenes" / "start.json";
    if (!fs::exists(scene)) return out;
    const json doc = json::parse(ReadFile(scene));
    const json* menu = nullptr;
    for (const json& root : doc.at("objects"))
        if ((menu = FindComponent(root, "MenuManager"))) break;
    if (!menu) return out;
    const json& fields = menu->at("fields");
    const json templates = fields.value("levelTemplates", json::array());
    for (const json& entry : fields.value("dataListLevelDefault", json::object()).value("dataLevels", json::array())) {
        const int res = entry.value("indexLevelInResources", -1), slot = entry.value("currentIndexLevel", -1);
        if (res < 0 || res >= int(templates.size()) || !templates[res].is_object()) continue;
        out.push_back({slot + 1, fs::path(templates[res].value("template", "")).stem().string()});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return out;
}

}  // namespace proctest
