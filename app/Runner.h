// The `pocket-puzzles` executable: flags, start-up, the windowed and the
// headless frame loops, the exit dump and the exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}
namespace eng {
class World;
class TouchScript;
}

namespace app {

// Exit status of a run.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,  // the run could not start or finish (no window, dump not written, a module's start failed)
    kExitUsage = 2,    // a bad flag or value
    kExitScene = 3,    // the scene is missing or broken
    kExitScript = 4,   // the touch script is missing, broken or failed while running
};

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

// Later modules (game flow, services, screenshots) add their own flags and
// start/exit work without touching the runner. Register from a static
// initialiser; every function is optional.
struct RunnerExtension {
    std::string name;
    // Add options to the command line.
    std::function<void(CLI::App&)> addOptions;
    // After the scene is loaded, before the first frame. Return false with
    // `error` set to end the run with kExitFailure.
    std::function<bool(eng::World&, const RunOptions&, std::string& error)> start;
    // After the last frame, before the dump. Return false with `error` set
    // when the extension's work failed (the run then ends with kExitFailure).
    std::function<bool(eng::World&, std::string& error)> stop;
    // True when this run is a tool mode that builds its own world (thumbnail
    // rendering): the default start scene is then not loaded.
    std::function<bool()> replacesStartScene;
};
void AddRunnerExtension(RunnerExtension ext);

// Replaces the run's touch script (the one of --script, if any) with `script`,
// stepped by the same loop from the next frame on. For extensions that decide
// what to play after start-up (autoplay of a level).
void StartScript(eng::TouchScript script);

// Parses `argv` into `out`. Returns an exit code when the run must not go on
// (kExitOk after --help, kExitUsage with a one-line message on `err`).
std::optional<int> ParseOptions(int argc, const char* const* argv, RunOptions& out, std::string& err,
                                std::string* helpText = nullptr);

// Runs the game with parsed options and returns the exit status.
int Run(const RunOptions& options);

}  // namespace app

namespace pp {
// main(): parse, run, return the exit status.
int RunMain(int argc, char** argv);
}  // namespace pp
