// The state document written by `--dump FILE` when a run ends: the clock,
// every preference, every object active in the hierarchy with its components'
// reflected fields, and the sections other modules add (render, game, ads...).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {
class World;
}

namespace app {

class Dump {
public:
    using Json = nlohmann::json;
    using Section = std::function<Json()>;

    // Adds (or replaces) a top-level section; `fn` runs when a dump is built,
    // while the world is still alive. Safe to call from static initialisers.
    // The core keys (frames, time, realtime, timeScale, prefs, objects) cannot
    // be taken: such a section is ignored with an error line.
    static void AddSection(std::string name, Section fn);
    static void RemoveSection(std::string_view name);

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

// A float as the shortest decimal that reads back as the same float
// (0.1f is written 0.1, not 0.10000000149011612). Non-finite values give null.
nlohmann::json FloatJson(float v);

}  // namespace app
