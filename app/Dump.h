// The state document written by `--dump FILE` when a run ends: the clock,
// every preference, every object active in the hierarchy with its components'
// reflected fields, and the sections other modules add (render, game, ads...).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/runtime/DumpSections.h"

namespace eng {
class World;
}

namespace app {

class Dump {
public:
    using Json = nlohmann::json;
    using Section = eng::DumpSection;

    // The section table lives below the app (engine/runtime/DumpSections.h)
    // so the game and the services can add to it.
    static void AddSection(std::string name, Section fn) { eng::AddDumpSection(std::move(name), std::move(fn)); }
    static void RemoveSection(std::string_view name) { eng::RemoveDumpSection(name); }

    // The whole document for `world`. A section that throws is replaced by
    // {"error": message} so one faulty module cannot lose the rest.
    static Json Build(const eng::World& world);
    // The `objects` array alone: every object active in the hierarchy, in
    // hierarchy order.
    static Json Objects(const eng::World& world);
    // Every preference key with its value.
    static Json Prefs();

    // Pretty-printed, written to a temporary file next to `path` and renamed
    // over it, so a reader never sees half a document.
    static bool Write(const std::string& path, const Json& doc, std::string& error);
};

using eng::FloatJson;

}  // namespace app
