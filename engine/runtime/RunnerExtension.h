// What a run of the game is asked to do, and the hooks later modules (game
// flow, services, screenshots) use to add flags and start/exit work without
// the module knowing the runner. The runner (app/Runner.cpp) reads them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace eng {

class World;
class TouchScript;

struct RunOptions {
    bool headless = false;
    std::optional<int64_t> frames;   // stop after this many frames
    std::optional<double> seconds;   // or after this much simulated time (S*60 frames, rounded)
    std::string scene;               // empty: the assets' start scene if it exists
    std::string dataDir;             // empty: the platform default
    std::optional<uint32_t> seed;
    std::string script;
    std::string dump;
    std::string assets;              // asset root override

    // Frames to run, when bounded.
    std::optional<int64_t> frameLimit() const;
};

// Register from a static initialiser; every function is optional.
struct RunnerExtension {
    std::string name;
    // Add options to the command line.
    std::function<void(CLI::App&)> addOptions;
    // After the scene is loaded, before the first frame. Return false with
    // `error` set to end the run with a failure status.
    std::function<bool(World&, const RunOptions&, std::string& error)> start;
    // After the last frame, before the dump. Return false with `error` set
    // when the extension's work failed (the run then ends with a failure status).
    std::function<bool(World&, std::string& error)> stop;
    // True when this run is a tool mode that builds its own world (thumbnail
    // rendering): the default start scene is then not loaded.
    std::function<bool()> replacesStartScene;
    // Extensions add their options and start in this order, and stop in the
    // reverse one; equal orders keep their registration order. The game's
    // come first (0), then the services' (1), then the app's (2: screenshots
    // are taken once everything else has drawn).
    int order = 0;
};
void AddRunnerExtension(RunnerExtension ext);
// Every extension, by order (the runner's view).
std::vector<RunnerExtension>& RunnerExtensions();

// Replaces the run's touch script (the one of --script, if any) with `script`,
// stepped by the runner's loop from the next frame on. For extensions that
// decide what to play after start-up (autoplay of a level).
void StartScript(TouchScript script);
// The script handed over by StartScript since the last call, if any; the
// runner takes it before its next step (and drops it between runs).
std::optional<TouchScript> TakeStartedScript();

}  // namespace eng
