// The game's main level catalogue as the end-to-end tests read it from
// assets/levels/catalogue.json (no game code involved), and the whole-file
// read they share.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/Files.h"

namespace proctest {

// A level of the main catalogue: its number in the menu and its name (the
// folder assets/levels/<name>/ with template.json and solution.json).
struct CatalogueLevel {
    int number = 0;
    std::string stem;
};
// How a test names a level (parameterised rows).
inline void PrintTo(const CatalogueLevel& l, std::ostream* os) { *os << "level " << l.number << " '" << l.stem << "'"; }

// The main levels of levels/catalogue.json under `assets`, in menu order;
// empty when the file is missing.
std::vector<CatalogueLevel> StartSceneCatalogue(const std::filesystem::path& assets);

// A level's files under `assets`.
std::filesystem::path LevelTemplateFile(const std::filesystem::path& assets, const std::string& level);
std::filesystem::path LevelSolutionFile(const std::filesystem::path& assets, const std::string& level);

// The kit's whole-file read, under the name these tests use.
using testkit::ReadFile;

}  // namespace proctest
