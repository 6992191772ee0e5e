// `--services`: a bad scenario stops the run before the data directory is
// made; a good one writes the records into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/services/SimTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

// Runs the real executable, since the order of its start-up steps is what matters: the scenario
// must be parsed before anything is created on disk.
TEST(ServicesRunnerTest, ABadScenarioEndsTheRunWithTheUsageStatusBeforeTheDataDirectory) {
    simtest::ScratchDir work("runner-bad");
    const std::string scenario = work.str() + "/typo.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the child process opens it.
    std::ofstream(scenario) << R"({"max": {"units": {"0000000000000001": {"fil_rate": 1}}}})";
    const std::string data = work.str() + "/data";
    // The SDL driver variables let the child run without a display or a sound device.
    auto r = proctest::RunProcess(PP_RUNNER_PATH,
                                  {"--headless", "--frames", "1", "--services", scenario, "--data-dir", data},
                                  work.str(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(r.status, 2);
    // Searches instead of comparing, so other output on stderr does not matter.
    EXPECT_NE(r.err.find("pocket-puzzles: services scenario '" + scenario +
                         "': max.units.0000000000000001: unknown key 'fil_rate'"),
              std::string::npos)
        << r.err;
    // The test itself never creates this directory, so its absence shows that the runner stopped
    // first.
    EXPECT_FALSE(std::filesystem::exists(data));
}

TEST(ServicesRunnerTest, AGoodScenarioWritesTheRecordsIntoTheDataDirectory) {
    simtest::ScratchDir work("runner-good");
    const std::string scenario = work.str() + "/ok.json";
    std::ofstream(scenario) << R"({"timeline": [{"at_ms": 100, "cmd": "lifecycle.background"}]})";
    const std::string data = work.str() + "/data";
    // Twelve frames at 60 per second last 200 ms, which leaves six after the event at 100 ms.
    auto r = proctest::RunProcess(PP_RUNNER_PATH,
                                  {"--headless", "--frames", "12", "--services", scenario, "--data-dir", data,
                                   "--scene", simtest::kFixtures + "/empty_scene.json"},
                                  work.str(), {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
    // Stops here on a failed run and prints the child's stderr, since the files would say nothing
    // useful.
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* f : {"ads.jsonl", "analytics.jsonl", "attribution.jsonl"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(data) / f)) << f;
    std::ifstream in(std::filesystem::path(data) / "ads.jsonl");
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The comma in the pattern keeps frame 6 from matching 60 or 61.
    EXPECT_NE(text.find(R"("frame":6,)"), std::string::npos) << text;  // 100 ms in: frame 6
    EXPECT_NE(text.find(R"("op":"background")"), std::string::npos) << text;
}

}  // namespace
