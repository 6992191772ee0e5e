// The start scene's built-in level list as the end-to-end tests read it from
// the scene file (no game code involved), and the whole-file read they share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"

namespace proctest {

// A level of the built-in catalogue: its number in the menu (slot + 1) and template stem.
struct CatalogueLevel {
    int number = 0;
    std::string stem;
};

// The levels of scenes/start.json under `assets`, in menu order; empty when the scene or its menu is missing.
std::vector<CatalogueLevel> StartSceneCatalogue(const std::filesystem::path& assets);

// The kit's whole-file read, under the name these tests use.
using testkit::ReadFile;

}  // namespace proctest
