// Touch-script steps for tests, built as the JSON the script format reads
// (docs/scripted-play.md), so a test says what it plays instead of spelling
// the keys: Script({Tap("Menu/Play"), Wait(0.5), Drag({0, 0}, {1, 2}, 0.2)}).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/input/TouchScript.h"

namespace testkit::steps {

using nlohmann::json;

// A tap on an object (its centre, as the engine's target resolvers find it)
// or on a world point.
json Tap(const std::string& objectPath);
json Tap(eng::Vec2 worldPoint);
// A tap at logical screen pixels (top-left origin, as the format's "screen").
json TapScreen(eng::Vec2 screenPixels);
// A finger held still for `seconds`.
json Hold(const std::string& objectPath, double seconds);
json Hold(eng::Vec2 worldPoint, double seconds);
// A finger moved from one point to another over `seconds`.
json Drag(eng::Vec2 fromWorld, eng::Vec2 toWorld, double seconds);
json Drag(const std::string& fromObject, const std::string& toObject, double seconds);
json Wait(double seconds);
// Holds the script until the object is active (at most `seconds`).
json WaitFor(const std::string& objectPath, double seconds);

// {"steps": [...]} of the given steps.
json Script(std::vector<json> steps);
// The same parsed as the engine's script; a script that does not parse fails
// the test (with the parser's message) and gives nothing.
std::optional<eng::TouchScript> Parse(const json& script, const std::string& name = "test-script.json");

}  // namespace testkit::steps
