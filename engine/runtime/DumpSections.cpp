#include "engine/runtime/DumpSections.h"

#include <cmath>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace eng {

namespace {

const char* const kCoreKeys[] = {"frames", "time", "realtime", "timeScale", "prefs", "objects"};

bool IsCoreKey(std::string_view name) {
    for (const char* k : kCoreKeys)
        if (name == k) return true;
    return false;
}

// Sections are registered from static initialisers of other translation
// units, so the table lives in a function-local static. Ordered by name so
// the document does not depend on link order.
struct Registry {
    std::mutex mutex;
    std::map<std::string, DumpSection, std::less<>> sections;
};
Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

nlohmann::json FloatJson(float v) {
    if (!std::isfinite(v)) return nullptr;
    return FloatForJson(v);
}

void AddDumpSection(std::string name, DumpSection fn) {
    if (IsCoreKey(name)) {
        Debug::LogError("Dump: section name '" + name + "' is a core key; section ignored");
        return;
    }
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.sections[std::move(name)] = std::move(fn);
}

void RemoveDumpSection(std::string_view name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.sections.find(name); it != r.sections.end()) r.sections.erase(it);
}

std::map<std::string, DumpSection, std::less<>> DumpSections() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.sections;
}

}  // namespace eng
