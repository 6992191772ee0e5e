#include "engine/runtime/RunnerExtension.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Log.h"
#include "engine/input/TouchScript.h"

namespace eng {

namespace {

// A script handed over by StartScript, taken by the runner before its next step.
std::optional<TouchScript>& pendingScript() {
    static std::optional<TouchScript> s;
    return s;
}

}  // namespace

std::optional<int64_t> RunOptions::frameLimit() const {
    if (frames) return *frames;
    if (seconds) return static_cast<int64_t>(std::llround(*seconds * 60.0));
    return std::nullopt;
}

// Extensions register from static initialisers of other translation units,
// so the list lives in a function-local static.
std::vector<RunnerExtension>& RunnerExtensions() {
    static std::vector<RunnerExtension> list;
    return list;
}

void AddRunnerExtension(RunnerExtension ext) {
    auto& list = RunnerExtensions();
    const auto at = std::upper_bound(list.begin(), list.end(), ext.order,
                                     [](int order, const RunnerExtension& e) { return order < e.order; });
    list.insert(at, std::move(ext));
}

void StartScript(TouchScript script) {
    Debug::Log("Script started: " + script.name() + " (" + std::to_string(script.stepCount()) + " steps)");
    pendingScript() = std::move(script);
}

std::optional<TouchScript> TakeStartedScript() {
    std::optional<TouchScript> taken = std::move(pendingScript());
    pendingScript().reset();
    return taken;
}

}  // namespace eng
