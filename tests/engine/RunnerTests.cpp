// The pocket-puzzles executable, run headless as a child process: exit
// statuses, messages, the data directory and the --dump document. Also the
// dump's extension point, in process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <CLI/CLI.hpp>
#include <SDL.h>

#include "app/BuildInfo.h"
#include "app/Dump.h"
#include "app/Runner.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/TouchScript.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Prefs.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/GlTestContext.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// PP_TEST_FIXTURES has to expand to something fs::path can be built from. Tests only read below
// this folder; whatever they write goes into the fixture's temporary one.
const fs::path kFixtures = fs::path(PP_TEST_FIXTURES) / "runner";

using RunResult = proctest::ProcessResult;

using testkit::ReadFile;

// Googletest builds a new fixture object for each test, so each one starts with its own temporary
// folder and no data directory or dump in it. Run and RunAndDump start the executable as a child,
// whose globals cannot leak into this process; tests that call app::Run directly change this
// process's globals, which is what TearDown undoes.
class RunnerTest : public ::testing::Test {
protected:
    // The in-process runs (app::Run) leave the headless flag, the data-folder
    // override and a closed store behind: put back what the other tests expect.
    void TearDown() override {
        // Restores the value seen when the fixture was constructed, not a fixed default, so a test
        // program that was already headless stays headless.
        eng::Application::isHeadless = headless_;
        eng::DataDir::SetOverride("");
        eng::PrefsStore::OpenInMemory();
    }
    fs::path dataDir() const { return dir_ / "data"; }
    fs::path dumpPath() const { return dir_ / "dump.json"; }

    // Runs the executable with `args`, stdout and stderr captured.
    // `env` entries (NAME=value) are added to this process's environment.
    RunResult Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
        return proctest::RunProcess(PP_RUNNER_PATH, args, dir_, env);
    }

    // A headless run of `frames` frames with a data dir and a dump; returns the dump.
    json RunAndDump(std::vector<std::string> args, int expectedStatus = 0) {
        // The common flags go in front and the test's own follow. The vector is taken by value, so
        // tables of cases can pass their argument lists without having them changed.
        args.insert(args.begin(), {"--headless", "--data-dir", dataDir().string(), "--dump", dumpPath().string()});
        RunResult r = Run(args);
        // A wrong status is recorded but does not stop the helper: the dump is still read, so the
        // caller's checks can show more about what went wrong. The ASSERT macros could not be used
        // here anyway, as they need a function returning void.
        EXPECT_EQ(r.status, expectedStatus) << r.err;
        if (!fs::exists(dumpPath())) {
            ADD_FAILURE() << "no dump written; stderr: " << r.err;
            // Gives back a null json. Callers that go on to index deeply check is_object() first,
            // because operator[] on a non-const null value quietly turns it into an object and
            // would hide the real cause.
            return json();
        }
        // Malformed text makes parse throw, which ends the calling test as a failure.
        return json::parse(ReadFile(dumpPath()));
    }

    // The "data" folder below it is deliberately not created here: the tests rely on its absence
    // to tell whether a run got as far as opening its data directory.
    testkit::TempDir dir_{"pp-runner"};
    // Read while the fixture is constructed, before the test body can run anything that sets the
    // flag.
    const bool headless_ = eng::Application::isHeadless;
};

// The stderr of a failed run: exactly one line, naming the program.
void ExpectOneLineError(const RunResult& r, const std::string& mustContain) {
    // Searching backwards from position 0 can only match at index 0, so this is a "starts with"
    // check.
    EXPECT_EQ(r.err.rfind("pocket-puzzles: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(mustContain), std::string::npos) << "stderr: " << r.err;
    // Guards the next check. For an empty string size() - 1 wraps round to npos, which is also
    // what find returns when there is no newline, so empty output would pass as one line. The
    // ASSERT leaves only this helper, not the calling test.
    ASSERT_FALSE(r.err.empty());
    // The first newline must also be the last character. "a\n" gives 1 and 1; "a\nb\n" gives 1 and
    // 3 and fails, as does a line with no newline at its end.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "more than one line: " << r.err;
}

// The result points into `dump`, so the document must outlive it and stay unmodified; never pass a
// temporary. With repeated paths the first in document order wins, and a missing "objects" or
// "path" key throws instead of reading as not found.
const json* FindObject(const json& dump, const std::string& path) {
    for (const auto& o : dump.at("objects"))
        if (o.at("path") == path) return &o;
    return nullptr;
}

// --- flags -------------------------------------------------------------------

TEST_F(RunnerTest, BadFlagsExitWithStatus2AndOneLineBeforeTouchingTheDataDir) {
    // Each message is a fragment that has to appear somewhere in the error line, so the wording
    // around it may change freely.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--headless"}, "--headless needs --frames or --seconds"},
        {{"--headless", "--frames", "-3"}, "--frames"},
        {{"--headless", "--frames", "ten"}, "'ten' is not a whole number"},
        {{"--headless", "--seconds", "1e9"}, "--seconds"},
        {{"--headless", "--frames", "2", "--seconds", "1"}, "excludes"},
        {{"--headless", "--frames", "2", "--seed", "-1"}, "--seed"},
        {{"--headless", "--frames", "2", "--assets", "/no/such/folder"}, "/no/such/folder"},
        {{"--headless", "--frames", "2", "stray"}, "stray"},
        {{"--headless", "--frames", "2", "--haptics", "strong"}, "--haptics"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case names a data directory, so the check below looks at the folder this very run
        // would have used.
        args.insert(args.end(), {"--data-dir", dataDir().string()});
        RunResult r = Run(args);
        // The size test keeps the one-argument cases from reading past the end of their list.
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : ""));
        EXPECT_EQ(r.status, 2);
        ExpectOneLineError(r, c.message);
        // All cases share this folder and none may create it, so options have to be rejected
        // before the store or the log is opened. If one case did create it, the later ones would
        // fail too.
        EXPECT_FALSE(fs::exists(dataDir()));
    }
}

TEST_F(RunnerTest, HelpAndVersionPrintAndExitZero) {
    RunResult r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* flag : {"--headless", "--frames", "--seconds", "--scene", "--data-dir", "--seed", "--script", "--dump"})
        EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
    r = Run({"--version"});
    EXPECT_EQ(r.status, 0);
    // An exact comparison, so nothing else may be printed to stdout. The expected text comes from
    // the VersionString linked into this test program, so it and the executable must be built from
    // the same build information.
    EXPECT_EQ(r.out, std::string(pp::VersionString()) + "\n");
}

// --- scene and script ----------------------------------------------------------

TEST_F(RunnerTest, SceneAndScriptFaultsExitWith3And4NamingTheFileAndTheFault) {
    // A scene that loads, so that the last two cases get past the scene step and fail on the
    // script alone.
    const std::string scene = (kFixtures / "small.json").string();
    const struct {
        std::vector<std::string> args;
        int status;
        // The first entry is always the file name, which is also looked up in the log; the others
        // describe the fault.
        std::vector<std::string> messages;
    } cases[] = {
        {{"--scene", (dir_ / "no-such-scene.json").string()}, 3, {"no-such-scene.json", "not found"}},
        {{"--scene", (kFixtures / "broken-json.json").string()}, 3, {"broken-json.json", "invalid JSON"}},
        {{"--scene", (kFixtures / "unknown-component.json").string()}, 3,
         {"unknown-component.json", "'Board'", "NoSuchComponent"}},
        {{"--scene", scene, "--script", (dir_ / "no-such-script.json").string()}, 4, {"no-such-script.json"}},
        {{"--scene", scene, "--script", (kFixtures / "bad-step.json").string()}, 4, {"bad-step.json", "step 2", "jump"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args{"--headless", "--frames", "5", "--data-dir", dataDir().string(), "--dump",
                                      dumpPath().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        RunResult r = Run(args);
        EXPECT_EQ(r.status, c.status);
        // All fragments are searched in the same stderr, which therefore has to name the file and
        // the fault together on one line.
        for (const auto& m : c.messages) ExpectOneLineError(r, m);
        // Nothing ran, so there is no state to dump; the error is kept in the log.
        EXPECT_FALSE(fs::exists(dumpPath()));
        // The cases share one data directory, but each has a different file name in front, so text
        // left in the log by an earlier case cannot satisfy a later one.
        EXPECT_NE(ReadFile(dataDir() / "log.txt").find(c.messages.front()), std::string::npos);
    }
}

TEST_F(RunnerTest, ScriptRuntimeErrorExitsWith4AndStillWritesTheDump) {
    // The limit of 60 frames lies well beyond the failure, so it is the script that ends this run.
    json dump = RunAndDump({"--frames", "60", "--scene", (kFixtures / "small.json").string(), "--script",
                            (kFixtures / "missing-object.json").string()},
                           4);
    ASSERT_TRUE(dump.is_object());
    // The tap starts after the 0.1 s wait: the run stops in frame 7, before that frame's tick.
    EXPECT_EQ(dump["frames"], 6);
    // The world is still loaded when the dump is written, even though the run ended in an error.
    EXPECT_NE(FindObject(dump, "Board/Cell"), nullptr);
    // Only a lower bound: the script's error has to be counted, but others may be logged beside
    // it.
    EXPECT_GE(dump["log"]["errors"].get<int>(), 1);
    // Searching the serialised text finds the path whatever shape the entries have.
    EXPECT_NE(dump["log"]["firstErrors"].dump().find("Board/NoSuchPiece"), std::string::npos);
}

TEST_F(RunnerTest, ScriptThatRunsCleanlyEndsWithStatus0) {
    json dump = RunAndDump({"--frames", "20", "--scene", (kFixtures / "small.json").string(), "--script",
                            (kFixtures / "tap-cell.json").string()});
    // The full count shows that the script did not cut the run short.
    EXPECT_EQ(dump["frames"], 20);
    EXPECT_EQ(dump["log"]["errors"], 0);
}

// --- the dump ------------------------------------------------------------------

TEST_F(RunnerTest, DumpHasTheClockPrefsAndEveryActiveObject) {
    json dump = RunAndDump({"--frames", "30", "--scene", (kFixtures / "small.json").string()});
    ASSERT_TRUE(dump.is_object());
    EXPECT_EQ(dump["frames"], 30);
    // 30 frames of exactly 1/60 s.
    EXPECT_EQ(dump["time"], 0.5);
    // Both clocks advance by the fixed step and not by wall time, so a slow machine gives the same
    // figures. With a time scale of 1 they agree, and 30/60 is exactly representable, which allows
    // an exact comparison.
    EXPECT_EQ(dump["realtime"], 0.5);
    EXPECT_EQ(dump["timeScale"], 1.0);
    EXPECT_TRUE(dump["prefs"].is_object());

    // Hierarchy order; the inactive object and its child are left out.
    std::vector<std::string> paths;
    for (const auto& o : dump["objects"]) paths.push_back(o["path"]);
    EXPECT_EQ(paths, (std::vector<std::string>{"Board", "Board/Cell", "Camera"}));

    const json* cell = FindObject(dump, "Board/Cell");
    // Must be fatal, since the lines below dereference the pointer.
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ((*cell)["position"], json::array({1.5, 1.75, 0.0}));  // world: parent (1, 2) + local (0.5, -0.25)
    // Also fatal, as element 0 is read next.
    ASSERT_EQ((*cell)["components"].size(), 1u);
    const json& t = (*cell)["components"][0];
    EXPECT_EQ(t["type"], "Transform");
    EXPECT_FALSE(t.contains("enabled"));  // a Transform is not a behaviour
    // The component's own fields keep the local position, unlike the object's "position" above,
    // which is in world space.
    EXPECT_EQ(t["fields"]["position"], json::array({0.5, -0.25, 0.0}));
    EXPECT_EQ(t["fields"]["scale"], json::array({2.0, 2.0, 1.0}));
}

TEST_F(RunnerTest, FrameLimitsAreFramesOrSecondsTimesSixtyRounded) {
    // Zero is a valid limit: the run ticks no frame and still writes its dump. For seconds, 0.25 *
    // 60 is exactly 15, while 0.1 has no exact binary form and must still land on 6.
    const struct {
        std::vector<std::string> args;
        int frames;
    } cases[] = {
        {{"--frames", "0"}, 0},
        {{"--frames", "7"}, 7},
        {{"--seconds", "0.25"}, 15},
        {{"--seconds", "0.26"}, 16},  // 15.6 frames rounds up
        {{"--seconds", "0.1"}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        json dump = RunAndDump(c.args);
        EXPECT_EQ(dump["frames"], c.frames);
        // A tolerance is needed because a time such as 7/60 has no exact binary form.
        EXPECT_NEAR(dump["realtime"].get<double>(), c.frames / 60.0, 1e-6);
    }
}

TEST_F(RunnerTest, DefaultSceneIsTheStartSceneOfTheAssetsFolder) {
    json dump = RunAndDump({"--frames", "1", "--assets", (kFixtures / "assets").string()});
    ASSERT_EQ(dump["objects"].size(), 1u);
    EXPECT_EQ(dump["objects"][0]["path"], "StartMarker");
    EXPECT_EQ(dump["objects"][0]["position"], json::array({3.0, 4.0, 0.0}));

    // An assets folder without a start scene runs an empty world.
    fs::create_directories(dir_ / "empty-assets");
    // Uses the same dump path again, so the second run replaces the first one's document.
    dump = RunAndDump({"--frames", "1", "--assets", (dir_ / "empty-assets").string()});
    // The key must hold an empty array; a null or a missing entry would not compare equal.
    EXPECT_EQ(dump["objects"], json::array());
}

// --- the data directory --------------------------------------------------------

TEST_F(RunnerTest, PreferencesInTheDataDirAreDumpedAndKeptAcrossRuns) {
    // The first run creates the store and the log. It runs an empty assets
    // folder's empty world, so nothing of the game writes keys.
    fs::create_directories(dir_ / "empty-assets");
    const std::string assets = (dir_ / "empty-assets").string();
    json first = RunAndDump({"--frames", "1", "--assets", assets});
    // An empty store is dumped as an empty object, not as null. This also gives the second run a
    // known starting point.
    EXPECT_EQ(first["prefs"], json::object());
    // Fatal, because the rest of the test is about this store being reused.
    ASSERT_TRUE(fs::exists(dataDir() / "prefs.sqlite"));
    EXPECT_TRUE(fs::exists(dataDir() / "log.txt"));

    // Values written into that store (as the game does during a run) show up
    // in the next run's dump with their types, and survive it.
    ASSERT_TRUE(eng::PrefsStore::Open(dataDir().string()));
    eng::Prefs::SetInt("levelReached", 7);
    eng::Prefs::SetFloat("musicVolume", 0.1f);
    eng::Prefs::SetString("playerName", "Ada");
    // Closed before the next child starts, so the runner is the one to open the file and finds the
    // values in it.
    eng::PrefsStore::Close();

    json second = RunAndDump({"--frames", "1", "--assets", assets});
    // Compares the whole object, so a key added by either run would fail too. The volume was
    // stored as a float; widened plainly to double it would be 0.10000000149011612 and differ from
    // 0.1, so the dump has to use the short form tested in DumpFloats.
    EXPECT_EQ(second["prefs"], (json{{"levelReached", 7}, {"musicVolume", 0.1}, {"playerName", "Ada"}}));

    // Reads the file once more after the second run, to show that running and dumping neither
    // cleared nor changed the stored level.
    ASSERT_TRUE(eng::PrefsStore::Open(dataDir().string()));
    EXPECT_EQ(eng::Prefs::GetInt("levelReached"), 7);
    eng::PrefsStore::Close();
}

TEST_F(RunnerTest, DefaultDataDirFollowsXdgDataHome) {
    const fs::path xdg = dir_ / "xdg";
    fs::create_directories(dir_ / "empty-assets");
    // Calls Run directly because RunAndDump would add --data-dir, and the default is used only
    // without it. The variable is set for the child alone.
    RunResult r = Run({"--headless", "--frames", "1", "--assets", (dir_ / "empty-assets").string()},
                      {"XDG_DATA_HOME=" + xdg.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Nothing created the "xdg" folder beforehand, so the runner has to make the whole chain of
    // folders itself.
    EXPECT_TRUE(fs::exists(xdg / "pocket-puzzles" / "prefs.sqlite"));
    EXPECT_TRUE(fs::exists(xdg / "pocket-puzzles" / "log.txt"));
}

TEST_F(RunnerTest, UnwritableDumpPathFailsWithStatus1) {
    // No start scene, so the only line on stderr is the runner's own.
    fs::create_directories(dir_ / "empty-assets");
    // The parent folder of the dump does not exist and the runner is expected not to create it.
    // RunAndDump is no use here, since it passes a dump path of its own.
    RunResult r = Run({"--headless", "--frames", "1", "--assets", (dir_ / "empty-assets").string(), "--data-dir",
                       dataDir().string(), "--dump", (dir_ / "missing-folder" / "dump.json").string()});
    // Distinct from 2 for bad flags, 3 for a bad scene and 4 for a bad script.
    EXPECT_EQ(r.status, 1);
    ExpectOneLineError(r, "missing-folder");
}

// --- extensions and sections, in process ----------------------------------------

// A module's flag, start and stop work, run through the real runner in this
// process (headless, its own data dir).
TEST_F(RunnerTest, ExtensionsAddFlagsAndRunAroundTheFrames) {
    // These three are static because the registered callbacks outlive the test body; references to
    // ordinary locals would dangle in later runs.
    static std::string level;
    static bool failStart = false;
    static std::vector<std::string> calls;
    // A local static is initialised once per process, so repeating the test does not register the
    // probe again. A second copy would add --probe-level twice, which CLI11 rejects.
    static const bool registered = [] {
        app::AddRunnerExtension({"probe",
                                 [](CLI::App& cli) { cli.add_option("--probe-level", level); },
                                 [](eng::World& w, const app::RunOptions&, std::string& error) {
                                     // The frame count at the moment of the call shows where in
                                     // the run the callback happened.
                                     calls.push_back("start@" + std::to_string(w.clock().frameCount));
                                     // Returning false refuses the run, and `error` carries the
                                     // reason.
                                     if (failStart) error = "level '" + level + "' is locked";
                                     return !failStart;
                                 },
                                 [](eng::World& w, std::string&) {
                                     calls.push_back("stop@" + std::to_string(w.clock().frameCount));
                                     return true;
                                 },
                                 {}});
        return true;
    }();
    (void)registered;
    // The probe stays registered for the whole process and sees every later
    // in-process run: count only this test's runs (a repeat included).
    calls.clear();
    // Reset here as well as at the end, since a fatal check in an earlier repeat could leave it
    // set.
    failStart = false;

    // Named strings, because argv keeps pointers into them while the options are parsed.
    const std::string data = dataDir().string(), dump = dumpPath().string();
    const char* argv[] = {"pocket-puzzles", "--headless", "--frames", "3", "--probe-level", "12",
                          "--data-dir",     data.c_str(), "--dump", dump.c_str()};
    app::RunOptions options;
    std::string err;
    // ParseOptions returns an exit status only when the program should stop; an empty result means
    // the run may go ahead. The count passed must match the entries in argv.
    ASSERT_FALSE(app::ParseOptions(10, argv, options, err).has_value()) << err;
    // The extension's flag is already filled in by parsing, before any run starts.
    EXPECT_EQ(level, "12");

    EXPECT_EQ(app::Run(options), app::kExitOk);
    // Start runs before the first frame and stop after the third, once each.
    EXPECT_EQ(calls, (std::vector<std::string>{"start@0", "stop@3"}));
    EXPECT_TRUE(fs::exists(dumpPath()));

    failStart = true;
    calls.clear();
    // Removes the first run's dump, so that the check below speaks for the second run only.
    fs::remove(dumpPath());
    EXPECT_EQ(app::Run(options), app::kExitFailure);
    // An extension that refuses to start gets no stop call, and no frame is run.
    EXPECT_EQ(calls, (std::vector<std::string>{"start@0"}));
    EXPECT_FALSE(fs::exists(dumpPath()));

    failStart = false;  // the probe stays registered: later runs must start
}

// A run inside a program that already uses SDL (this one's GL context) shuts
// down only what it opened: the host's context still draws afterwards.
TEST_F(RunnerTest, AnInProcessRunLeavesTheHostsGraphicsRunning) {
    std::string error;
    // Makes sure SDL video and the shared context exist before the run, so that there is something
    // for it to shut down by mistake.
    ASSERT_NE(rendertest::SharedGlWindow(error), nullptr) << error;
    const std::string data = dataDir().string(), scene = (kFixtures / "small.json").string();
    const char* argv[] = {"pocket-puzzles", "--headless", "--frames", "2", "--scene", scene.c_str(),
                          "--data-dir", data.c_str()};
    app::RunOptions options;
    ASSERT_FALSE(app::ParseOptions(8, argv, options, error).has_value()) << error;
    EXPECT_EQ(app::Run(options), app::kExitOk);

    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the run shut down the host's video";
    ASSERT_NE(rendertest::SharedGlWindow(error), nullptr) << error;
    eng::World world;
    // Creating a renderer in a fresh world puts the context to use, which the two checks above do
    // not.
    EXPECT_TRUE(eng::RenderSystem::Create(world, error)) << error;
}

// A script handed over by an extension replaces the one of --script, and its
// runtime error ends the run as a --script error does.
TEST_F(RunnerTest, StartScriptReplacesTheRunsScript) {
    static std::string file;
    static const bool registered = [] {
        app::AddRunnerExtension({"probe-script",
                                 [](CLI::App& cli) {
                                     // The variable outlives each parse and CLI11 leaves it alone
                                     // when the flag is absent. Without this, later in-process
                                     // runs would start this test's script again.
                                     file.clear();
                                     cli.add_option("--probe-start-script", file);
                                 },
                                 [](eng::World&, const app::RunOptions&, std::string& error) {
                                     // Without the flag the extension does nothing and lets the
                                     // run go on, so it can stay registered.
                                     if (file.empty()) return true;
                                     auto script = eng::TouchScript::Load(file, error);
                                     if (script) app::StartScript(std::move(*script));
                                     // Still true after the move above: moving out of an
                                     // optional's value leaves the optional engaged. It is false
                                     // only when Load failed, in which case Load was given `error`
                                     // to fill.
                                     return script.has_value();
                                 },
                                 {},
                                 {}});
        return true;
    }();
    (void)registered;

    const fs::path waitBoard = dir_ / "wait-board.json", waitLid = dir_ / "wait-lid.json";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before any run reads it.
    std::ofstream(waitBoard) << R"({"steps": [{"do": "waitFor", "object": "Board/Cell", "seconds": 0.1}]})";
    // This object never becomes active, so the wait expires after 0.1 s, or 6 frames, well inside
    // the 30-frame limit.
    std::ofstream(waitLid) << R"({"steps": [{"do": "waitFor", "object": "Board/Hidden", "seconds": 0.1}]})";
    const std::string data = dataDir().string(), scene = (kFixtures / "small.json").string();
    const std::string failing = (kFixtures / "missing-object.json").string();
    // Runs the failing --script together with the given start script and returns the exit status
    // with the text of all logged errors.
    auto run = [&](const fs::path& started) {
        const std::string startedPath = started.string();
        const char* argv[] = {"pocket-puzzles", "--headless", "--frames", "30", "--scene", scene.c_str(),
                              "--script", failing.c_str(), "--probe-start-script", startedPath.c_str(),
                              "--data-dir", data.c_str()};
        app::RunOptions options;
        std::string err;
        // Not an ASSERT, because the lambda returns a value.
        EXPECT_FALSE(app::ParseOptions(12, argv, options, err).has_value()) << err;
        // Has to exist before the run starts in order to collect its messages.
        eng::LogCapture log;
        const int status = app::Run(options);
        std::string errors;
        for (const auto& line : log.lines())
            if (line.level == eng::LogLevel::Error) errors += line.text + "\n";
        return std::make_pair(status, errors);
    };

    // --script's tap of a missing object would fail in frame 7: it never runs.
    auto [ok, okErrors] = run(waitBoard);
    EXPECT_EQ(ok, app::kExitOk) << okErrors;
    auto [bad, badErrors] = run(waitLid);
    EXPECT_EQ(bad, app::kExitScript);
    // Matching the step and object shows that the error came from the handed-over script and not
    // from the one named by --script, which ends with the same status.
    EXPECT_NE(badErrors.find(R"(step 1 (waitFor): "Board/Hidden" not active after 0.1 s)"), std::string::npos)
        << badErrors;

    eng::Application::isHeadless = false;
    eng::DataDir::SetOverride("");
    eng::PrefsStore::OpenInMemory();
}

TEST_F(RunnerTest, HapticsFlagSetsWhatTheDeviceReportsInTheDump) {
    // A null mode means the flag is left out; the first two rows show that the default equals
    // "on".
    const struct {
        const char* mode;
        bool supported, advanced;
    } cases[] = {{nullptr, true, true}, {"on", true, true}, {"basic", true, false}, {"off", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode ? c.mode : "default");
        std::vector<std::string> args = {"--frames", "2"};
        if (c.mode) args.insert(args.end(), {"--haptics", c.mode});
        json dump = RunAndDump(args);
        // Compares the whole section, so an extra key fails. Nothing is played in these two
        // frames, hence the zero.
        EXPECT_EQ(dump["haptics"], (json{{"supported", c.supported}, {"advanced", c.advanced}, {"played", 0}}));
    }
}

// --- sections, in process -------------------------------------------------------

TEST(DumpSections, AddedSectionsAppearAndFaultsStayContained) {
    eng::World world;
    world.makeCurrent();
    world.CreateGameObject("Root");

    // Opened before the sections are added, so the refusal of "frames" is caught whether it is
    // logged on adding or on building.
    eng::LogCapture log;
    app::Dump::AddSection("zz-test", [] { return json{{"answer", 42}}; });
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not convert to json.
    app::Dump::AddSection("zz-throws", []() -> json { throw std::runtime_error("renderer gone"); });
    app::Dump::AddSection("frames", [] { return json(-1); });  // core keys cannot be taken
    json doc = app::Dump::Build(world);
    // Sections are registered for the whole process, so they are removed here to keep them out of
    // later dumps. "frames" was refused and needs no removal.
    app::Dump::RemoveSection("zz-test");
    app::Dump::RemoveSection("zz-throws");

    EXPECT_EQ(doc["zz-test"], (json{{"answer", 42}}));
    // The exception's text takes the section's place, and the rest of the document is still built.
    EXPECT_EQ(doc["zz-throws"], (json{{"error", "renderer gone"}}));
    // The count of a world that never ticked, not the -1 offered by the refused section.
    EXPECT_EQ(doc["frames"], 0);
    EXPECT_TRUE(log.ContainsError("'frames' is a core key"));
    EXPECT_TRUE(log.ContainsError("section 'zz-throws' failed: renderer gone"));
    ASSERT_EQ(doc["objects"].size(), 1u);
    EXPECT_EQ(doc["objects"][0]["path"], "Root");

    json after = app::Dump::Build(world);
    EXPECT_FALSE(after.contains("zz-test"));
}

TEST(DumpFloats, ShortestFormThatReadsBackAsTheSameFloat) {
    // Covers values with no exact binary form, a negative one that is exact, a very small one and
    // one with many digits.
    for (float v : {0.1f, 1.0f / 3.0f, -0.25f, 1e-7f, 123456.78f}) {
        const double d = app::FloatJson(v).get<double>();
        // Narrowing the parsed double must give back exactly the same float, so the short form
        // loses nothing.
        EXPECT_EQ(static_cast<float>(d), v);
        // One third fits as 0.33333334, 10 characters; the float widened to double would print as
        // 0.3333333432674408, which is 18.
        EXPECT_LE(json(d).dump().size(), 15u) << json(d).dump();
    }
    EXPECT_EQ(app::FloatJson(0.1f).dump(), "0.1");
    // JSON has no notation for NaN, so it becomes null.
    EXPECT_TRUE(app::FloatJson(std::numeric_limits<float>::quiet_NaN()).is_null());
}

}  // namespace
