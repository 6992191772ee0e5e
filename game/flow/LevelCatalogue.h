// The game's level catalogue: assets/levels/catalogue.json lists the main
// levels and the event levels by name, in menu order. Each name is a folder
// assets/levels/<name>/ holding the level's template (template.json), its
// solution (solution.json) and its art (art/, baked as the atlas <name>);
// the build renders its menu picture as thumbs/<name>.png.
//
//   {"main": ["bubble_wrap", "tap_counter"], "event": []}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pp {

struct LevelCatalogue {
    static constexpr const char* kFile = "levels/catalogue.json";

    std::vector<std::string> main;   // main levels, level 1 first
    std::vector<std::string> event;  // event levels, level 1 first

    // Asset names of a level's files.
    static std::string TemplatePath(const std::string& level) { return "levels/" + level + "/template.json"; }
    static std::string SolutionPath(const std::string& level) { return "levels/" + level + "/solution.json"; }
    static std::string ThumbnailPath(const std::string& level) { return "thumbs/" + level + ".png"; }

    // Level names are folder and atlas names: lower-case letters, digits and '_'.
    static bool ValidName(std::string_view name);

    // Reads `text` as the catalogue file `file` (named in the errors). A fault
    // of one entry (a bad or repeated name) goes to `errors` as
    // "<file>: main[2] 'x': ..." and the entry stays in its place, so every
    // other level keeps its number. A document that is not a catalogue gives
    // nullopt.
    static std::optional<LevelCatalogue> Parse(std::string_view text, const std::string& file,
                                               std::vector<std::string>& errors);
    // Reads the asset `file` ("levels/catalogue.json").
    static std::optional<LevelCatalogue> Load(const std::string& file, std::vector<std::string>& errors);
};

}  // namespace pp
