/*
 * Reads the level names from the catalogue's JSON and builds the paths of a level's files, without
 * checking that those exist.
 */
#include "support/StartCatalogue.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace proctest {

namespace fs = std::filesystem;
using nlohmann::json;


std::vector<CatalogueLevel> StartSceneCatalogue(const fs::path& assets) {
    std::vector<CatalogueLevel> out;
    const fs::path file = assets / "levels" / "catalogue.json";
    if (!fs::exists(file)) return out;
    const json doc = json::parse(ReadFile(file));
    int number = 0;
    // Numbers count from 1 in array order; a missing "main" key or an entry that is not a string
    // throws.
    for (const json& name : doc.at("main")) out.push_back({++number, name.get<std::string>()});
    return out;
}

fs::path LevelTemplateFile(const fs::path& assets, const std::string& level) {
    return assets / "levels" / level / "template.json";
}

fs::path LevelSolutionFile(const fs::path& assets, const std::string& level) {
    return assets / "levels" / level / "solution.json";
}

}  // namespace proctest
