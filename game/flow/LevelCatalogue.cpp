/*
 * Turns the catalogue's JSON text into two ordered lists of level names. Load fetches the text and
 * hands it to Parse, which keeps two kinds of fault apart: one that spoils the document gives
 * nullopt, while one that spoils a single entry is just added to the errors. A usable catalogue
 * can therefore come with errors, and a caller has to look at both.
 */
#include "game/flow/LevelCatalogue.h"

#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Asset.h"
#include "engine/core/TextFile.h"

namespace pp {

bool LevelCatalogue::ValidName(std::string_view name) {
    // The loop below would accept an empty name, which Parse uses as the placeholder for an entry
    // that is not a string.
    if (name.empty()) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::optional<LevelCatalogue> LevelCatalogue::Parse(std::string_view text, const std::string& file,
                                                    std::vector<std::string>& errors) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const std::exception& e) {
        errors.push_back(file + ": invalid JSON: " + eng::JsonErrorMessage(e));
        return std::nullopt;
    }
    if (!doc.is_object()) {
        errors.push_back(file + ": expected an object with the lists \"main\" and \"event\"");
        return std::nullopt;
    }
    for (const auto& [key, value] : doc.items())
        if (key != "main" && key != "event")
            errors.push_back(file + ": unknown member \"" + key + "\" (a catalogue has \"main\" and \"event\")");

    LevelCatalogue out;
    std::set<std::string> seen;  // a level folder belongs to one place in the game
    bool ok = true;
    // Both lists share `seen`, so a name in "main" and again in "event" is also a repeat.
    const auto readList = [&](const char* key, std::vector<std::string>& list, bool required) {
        const auto it = doc.find(key);
        if (it == doc.end()) {
            if (required) {
                errors.push_back(file + ": no \"" + key + "\" list");
                ok = false;
            }
            return;
        }
        if (!it->is_array()) {
            errors.push_back(file + ": \"" + key + "\" must be a list of level names");
            ok = false;
            return;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const nlohmann::json& e = (*it)[i];
            const std::string at = file + ": " + key + "[" + std::to_string(i) + "]";
            if (!e.is_string()) {
                errors.push_back(at + ": expected a level name, found " + e.dump());
                // The empty name holds the place: if main[1] is a number, main[2] must still be
                // level 3.
                list.emplace_back();
                continue;
            }
            const std::string name = e.get<std::string>();
            if (!ValidName(name))
                errors.push_back(at + " '" + name +
                                 "': a level name is its folder's name: lower-case letters, digits and '_'");
            else if (!seen.insert(name).second)
                errors.push_back(at + " '" + name + "': listed twice");
            // Bad and repeated names are kept too, so a user of the list has to check ValidName
            // again.
            list.push_back(name);
        }
    };
    readList("main", out.main, true);
    readList("event", out.event, false);
    // Tested after both lists are read, so one call reports the faults of both.
    if (!ok) return std::nullopt;
    return out;
}

std::optional<LevelCatalogue> LevelCatalogue::Load(const std::string& file, std::vector<std::string>& errors) {
    std::string text, error;
    if (!eng::Assets::ReadFile(file, "level catalogue", text, error)) {
        errors.push_back(error);
        return std::nullopt;
    }
    return Parse(text, file, errors);
}

}  // namespace pp
