// The sections modules add to the state document written by `--dump FILE`
// (render, game, ads...). The runner (app/Dump.cpp) builds the document; a
// module only registers what it contributes.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace eng {

using DumpSection = std::function<nlohmann::json()>;

// Adds (or replaces) a top-level section; `fn` runs when a dump is built,
// while the world is still alive. Safe to call from static initialisers.
// The core keys (frames, time, realtime, timeScale, prefs, objects) cannot
// be taken: such a section is ignored with an error line.
void AddDumpSection(std::string name, DumpSection fn);
void RemoveDumpSection(std::string_view name);
// A copy of the table, ordered by name (so a section may add or remove
// sections while it runs).
std::map<std::string, DumpSection, std::less<>> DumpSections();

// A float as the shortest decimal that reads back as the same float
// (0.1f is written 0.1, not 0.10000000149011612). Non-finite values give null.
nlohmann::json FloatJson(float v);

}  // namespace eng
