#include "app/Dump.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/Serialize.h"

namespace app {

namespace {

nlohmann::json Vec3Json(eng::Vec3 v) { return nlohmann::json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }

}  // namespace

Dump::Json Dump::Objects(const eng::World& world) {
    Json objects = Json::array();
    // Without inactive objects, ForEachObject visits exactly those active in the hierarchy.
    world.ForEachObject([&](eng::GameObject& go) {
        Json comps = Json::array();
        for (const auto& c : go.components()) {
            if (c->destroyRequested()) continue;
            Json entry;
            entry["type"] = c->type().name;
            if (auto* b = dynamic_cast<const eng::Behaviour*>(c.get())) entry["enabled"] = b->enabled();
            entry["fields"] = eng::DumpFields(*c);
            comps.push_back(std::move(entry));
        }
        Json obj;
        obj["path"] = go.path();
        obj["position"] = Vec3Json(go.transform().position());
        obj["components"] = std::move(comps);
        objects.push_back(std::move(obj));
    }, /*includeInactive=*/false);
    return objects;
}

Dump::Json Dump::Prefs() {
    Json prefs = Json::object();
    // Prefs::All already writes floats in their shortest form.
    for (auto& [key, value] : eng::Prefs::All()) prefs[key] = std::move(value);
    return prefs;
}

Dump::Json Dump::Build(const eng::World& world) {
    const eng::Clock& clock = world.clock();
    Json doc;
    doc["frames"] = clock.frameCount;
    // The times the game reads (single precision), in their shortest form.
    doc["time"] = FloatJson(static_cast<float>(clock.time));
    doc["realtime"] = FloatJson(static_cast<float>(clock.realtime));
    doc["timeScale"] = FloatJson(clock.effectiveTimeScale());  // what the game reads (0 under a time hold)
    doc["prefs"] = Prefs();
    doc["objects"] = Objects(world);

    // Copy the table so a section may add or remove sections while it runs.
    const std::map<std::string, Section, std::less<>> sections = eng::DumpSections();
    for (const auto& [name, fn] : sections) {
        try {
            doc[name] = fn ? fn() : Json();
        } catch (const std::exception& e) {
            eng::Debug::LogError("Dump: section '" + name + "' failed: " + e.what());
            doc[name] = Json{{"error", e.what()}};
        }
    }
    return doc;
}

bool Dump::Write(const std::string& path, const Json& doc, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    fs::path tmp = target;
    tmp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write dump file '" + path + "'";
            return false;
        }
        // Invalid UTF-8 in a name or string field is replaced rather than
        // throwing: the dump is a diagnostic and must always be written.
        out << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        out.flush();
        if (!out) {
            error = "cannot write dump file '" + path + "'";
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, target, ec);
    if (ec) {
        error = "cannot write dump file '" + path + "': " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace app
