// The game's runner flags through the real binary and the start scene:
// --level N opens level N after start-up or fails when it is locked;
// --autoplay needs --level and refuses --script. Opening and playing real
// levels is in tests/levels/LevelFlowTests.cpp.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/StartCatalogue.h"

namespace fs = std::filesystem;

namespace {

class GameRunner : public ::testing::Test {
protected:
    proctest::ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--data-dir", (dir_ / "data").string(), "--dump",
                                   (dir_ / "dump.json").string()});
        return proctest::RunProcess(PP_RUNNER_PATH, args, dir_);
    }
    testkit::TempDir dir_{"pp-gamerunner"};
};

TEST_F(GameRunner, BadCombinationsAreUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"--frames", "1", "--autoplay"}, "--autoplay requires --level"},
        {{"--frames", "1", "--level", "1", "--autoplay", "--script", "x.json"}, "--script excludes --autoplay"},
        {{"--frames", "1", "--level", "0"}, "'0' is not a level number >= 1"},
        {{"--frames", "1", "--level", "two"}, "'two' is not a level number >= 1"},
    };
    for (const Case& c : cases) {
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "data")) << "flags are checked before the data folder is touched";
    }
}

TEST_F(GameRunner, LevelsThatCannotOpenEndTheRunWithStatusOne) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The menu has one tile per level of the catalogue.
    const int levels = int(proctest::StartSceneCatalogue(PP_SOURCE_ASSETS_DIR).size());
    ASSERT_GE(levels, 3);
    const std::string beyond = std::to_string(levels + 1);
    const std::string tooFar = "--level " + beyond + ": the level menu has " + std::to_string(levels) + " tiles";
    const Case cases[] = {
        // A fresh install has level 1 open only.
        {{"--seconds", "10", "--level", "3"}, "--level 3: level 3 is locked (LevelActived = 1)"},
        {{"--seconds", "10", "--level", beyond}, tooFar.c_str()},
        // The lobby shows at 6.5 s.
        {{"--seconds", "3", "--level", "1"}, "--level 1: the run ended before the lobby was shown"},
        {{"--seconds", "10", "--level", "1", "--scene", (fs::path(PP_TEST_FIXTURES) / "runner" / "small.json").string()},
         "--level needs a scene with the level menu"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_ / "data");
        const auto r = Run(c.args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

}  // namespace
