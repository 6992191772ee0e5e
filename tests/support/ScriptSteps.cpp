/*
 * Builds touch scripts as JSON in code, so that tests need no script files. Each step function
 * returns one object whose "do" key names the action, Script wraps a list of them under "steps",
 * and Parse turns the result into a TouchScript. The step functions do not check their arguments.
 */
#include "support/ScriptSteps.h"

#include <gtest/gtest.h>

namespace testkit::steps {

namespace {
json Point(eng::Vec2 p) { return json::array({p.x, p.y}); }
// Drag ends use this form for objects and an [x, y] array for points.
json ObjectPoint(const std::string& path) { return {{"object", path}}; }
}  // namespace

json Tap(const std::string& objectPath) { return {{"do", "tap"}, {"object", objectPath}}; }
json Tap(eng::Vec2 worldPoint) { return {{"do", "tap"}, {"at", Point(worldPoint)}}; }
// Uses the same "at" key as a world tap; the "screen" flag alone marks the numbers as pixels.
json TapScreen(eng::Vec2 screenPixels) { return {{"do", "tap"}, {"at", Point(screenPixels)}, {"screen", true}}; }
json Hold(const std::string& objectPath, double seconds) {
    return {{"do", "hold"}, {"object", objectPath}, {"seconds", seconds}};
}
json Hold(eng::Vec2 worldPoint, double seconds) { return {{"do", "hold"}, {"at", Point(worldPoint)}, {"seconds", seconds}}; }
json Drag(eng::Vec2 fromWorld, eng::Vec2 toWorld, double seconds) {
    return {{"do", "drag"}, {"from", Point(fromWorld)}, {"to", Point(toWorld)}, {"seconds", seconds}};
}
json Drag(const std::string& fromObject, const std::string& toObject, double seconds) {
    return {{"do", "drag"}, {"from", ObjectPoint(fromObject)}, {"to", ObjectPoint(toObject)}, {"seconds", seconds}};
}
json Wait(double seconds) { return {{"do", "wait"}, {"seconds", seconds}}; }
json WaitFor(const std::string& objectPath, double seconds) {
    return {{"do", "waitFor"}, {"object", objectPath}, {"seconds", seconds}};
}

json Script(std::vector<json> steps) { return {{"steps", json(std::move(steps))}}; }

// The script goes through its text form, as the engine's parser takes a string. A parse error
// fails the test but does not stop it, so callers must check the result before using it.
std::optional<eng::TouchScript> Parse(const json& script, const std::string& name) {
    std::string error;
    auto s = eng::TouchScript::Parse(script.dump(), name, error);
    EXPECT_TRUE(s) << error;
    return s;
}

}  // namespace testkit::steps
