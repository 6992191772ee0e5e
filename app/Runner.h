// The `pocket-puzzles` executable: flags, start-up, the windowed and the
// headless frame loops, the exit dump and the exit status.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/runtime/RunnerExtension.h"

namespace app {

// Exit status of a run.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailure = 1,  // the run could not start or finish (no window, dump not written, a module's start failed)
    kExitUsage = 2,    // a bad flag or value
    kExitScene = 3,    // the scene is missing or broken
    kExitScript = 4,   // the touch script is missing, broken or failed while running
};

// The run's options and the extension hooks live below the app
// (engine/runtime/RunnerExtension.h) so the game and the services can use
// them; the runner implements them.
using eng::AddRunnerExtension;
using eng::RunnerExtension;
using eng::RunOptions;
using eng::StartScript;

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
