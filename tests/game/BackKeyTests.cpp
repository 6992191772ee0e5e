// The back key through the real binary, headless: a script reaches a screen,
// presses back ({"do": "back"}, what Esc does in a window) and the dump tells
// the screen shown after it, the cards, the time scale and the ad placements
// asked for (the back key goes through the buttons' own handlers). An ad over
// the game takes the press; on the lobby back does nothing and the game runs on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Prefs.h"
#include "support/ChildProcess.h"
#include "support/StartCatalogue.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each table row holds script steps that reach one screen; the test adds a back press and a short
// wait, lets the fixture run the binary as a child process, and compares the JSON dump it leaves
// with the row's expected state. Small helpers build the script entries, and the fixture supplies
// the first level's name and a temporary folder for script, data and dump. The rows share that
// folder, so the stored preferences are rebuilt before each run.
const fs::path kAssets = PP_SOURCE_ASSETS_DIR;
// Used by the rows that expect no ad on screen. Only the ad row takes the other service file, and
// it waits for a full-screen ad's Close button.
const fs::path kQuiet = fs::path(PP_TEST_FIXTURES) / "services" / "autoplay.json";
const fs::path kShipped = kAssets / "services" / "default.json";
// Game time of one run. Reaching the screen, pressing back and the wait after it must all fit in,
// because the frame check expects exactly 15 * 60 = 900 frames.
constexpr double kSeconds = 15;

json WaitFor(const std::string& path, double seconds) { return {{"do", "waitFor"}, {"object", path}, {"seconds", seconds}}; }
json Tap(const std::string& path) { return {{"do", "tap"}, {"object", path}}; }
json Wait(double seconds) { return {{"do", "wait"}, {"seconds", seconds}}; }
json Back() { return {{"do", "back"}}; }

class BackKeyFlow : public ::testing::Test {
protected:
    void SetUp() override {
        const auto catalogue = proctest::StartSceneCatalogue(kAssets);
        ASSERT_FALSE(catalogue.empty());
        level1_ = catalogue.front().stem;
        // mkdtemp overwrites the six X characters in place, so it needs a writable string. dir_ is
        // set only once the folder exists.
        std::string tmpl = (fs::temp_directory_path() / "pp-back-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        std::error_code ec;
        // dir_ is still empty when SetUp stopped at an assertion, as TearDown runs even then. The
        // error_code overload keeps a failed removal from throwing.
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    json Run(const json& steps, const std::vector<std::string>& extra, const fs::path& services) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the script before the child process reads it.
        std::ofstream(dir_ / "script.json") << json{{"steps", steps}}.dump(1);
        std::vector<std::string> args = {"--headless", "--seconds", std::to_string(kSeconds), "--seed", "7", "--data-dir",
                                         (dir_ / "data").string(), "--dump", (dir_ / "dump.json").string(), "--script",
                                         (dir_ / "script.json").string(), "--services", services.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // Without this, a run that writes no dump would hand back the previous row's results. Now
        // it gives an empty object, which the caller checks for.
        fs::remove(dir_ / "dump.json");
        const auto r = proctest::RunProcess(PP_RUNNER_PATH, args, dir_);
        EXPECT_EQ(r.status, 0) << r.err;
        if (!fs::exists(dir_ / "dump.json")) return json::object();
        return json::parse(proctest::ReadFile(dir_ / "dump.json"));
    }

    std::string level1_;
    fs::path dir_;
};

TEST_F(BackKeyFlow, EachScreenGoesBackOneStep) {
    const std::string copy = "PlayArea/" + level1_ + "(Clone)";
    const json toLobby = json::array({WaitFor("LobbyCanvas/Play", 15), Wait(0.2)});
    const json toMenu = json::array({WaitFor("LobbyCanvas/Play", 15), Tap("LobbyCanvas/Play"),
                                     WaitFor("MenuCanvas/LevelsPanel/Strip/Page1/Level1", 5), Wait(0.3)});
    json toSettings = toMenu;
    for (const json& s : {Tap("MenuCanvas/Settings"), WaitFor("SettingsScreen/Card/Close", 5), Wait(0.3)})
        toSettings.push_back(s);
    const json toEvent = json::array({WaitFor("LobbyCanvas/Play", 15), Tap("LobbyCanvas/Halloween"),
                                      WaitFor("EventCanvas/Back", 5), Wait(0.3)});
    const json toLevel = json::array({WaitFor(copy, 10), Wait(0.3)});
    // This path contains a back press of its own: the first opens the pause card, and the one the
    // loop adds closes it, hence time scale 1 in that row.
    json toPause = toLevel;
    for (const json& s : {Back(), WaitFor("PauseScreen/Card/Resume", 2), Wait(0.3)}) toPause.push_back(s);
    json toWin = json::array({WaitFor(copy, 10)});
    // The level is won by replaying its stored solution, so the win card comes from real play.
    const json solution = json::parse(proctest::ReadFile(kAssets / "levels" / level1_ / "solution.json"));
    for (const json& s : solution.at("steps")) toWin.push_back(s);
    for (const json& s : {WaitFor("WinScreen/Card/Next", 10), Wait(0.3)}) toWin.push_back(s);
    const json toAd = json::array({WaitFor(copy, 10), WaitFor("TestAds/Fullscreen/Close", 10), Wait(0.2)});

    const std::vector<std::string> level = {"--level", "1"};
    struct Row {
        const char* name;
        json steps;
        std::vector<std::string> flags;
        fs::path services;
        // after the back press
        const char* screen;
        bool pause, win, settings;
        float timeScale;
        std::vector<std::string> placements;  // every interstitial placement asked for in the run
    };
    // Placements are counted from the start of the run, so those asked for on the way are listed
    // too. In the level menu row, play_btn comes from tapping Play in the lobby and back_btn from
    // the back press. The ad row lists the same two as the paused level row, so its press asks for
    // nothing more.
    const Row rows[] = {
        {"lobby: nothing", toLobby, {}, kQuiet, "LobbyScene", false, false, false, 1, {}},
        {"level menu: the lobby", toMenu, {}, kQuiet, "LobbyScene", false, false, false, 1, {"play_btn", "back_btn"}},
        {"settings: closed, the menu", toSettings, {}, kQuiet, "MenuScene", false, false, false, 1,
         {"play_btn", "uimenu_setting", "uisetting_exit"}},
        {"event menu: the lobby", toEvent, {}, kQuiet, "LobbyScene", false, false, false, 1, {"back_btn"}},
        {"a level: paused", toLevel, level, kQuiet, "", true, false, false, 0, {"play_btn", "uimenu_thumail"}},
        {"pause card: resumed", toPause, level, kQuiet, "", false, false, false, 1,
         {"play_btn", "uimenu_thumail", "uipause_exit"}},
        {"win card: its Home, the level menu", toWin, level, kQuiet, "MenuScene", false, false, false, 1,
         {"play_btn", "uimenu_thumail", "play_btn", "uiwin_home"}},
        {"an ad over a level: the ad closes, the level plays on", toAd, level, kShipped, "", false, false, false, 1,
         {"play_btn", "uimenu_thumail"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Progress or settings saved by an earlier row would change what this one meets.
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        ASSERT_TRUE(eng::PrefsStore::Open((dir_ / "data").string()));
        eng::Prefs::SetInt("ActiveHalloween", 1);  // the event menu opens without its rewarded video
        eng::Prefs::Save();
        // The store is saved and closed here, before the child process opens the same folder.
        eng::PrefsStore::Close();

        json steps = r.steps;
        steps.push_back(Back());
        steps.push_back(Wait(0.5));
        const json dump = Run(steps, r.flags, r.services);
        // The lookups below are on a const object, where a missing key is not created but is
        // undefined behaviour, so an empty dump has to stop the test here.
        ASSERT_FALSE(dump.empty());
        const json& game = dump["game"];
        EXPECT_EQ(game["screen"], r.screen);
        EXPECT_EQ(game["pauseShown"], r.pause);
        EXPECT_EQ(game["winShown"], r.win);
        EXPECT_EQ(game["settingsShown"], r.settings);
        EXPECT_EQ(dump["timeScale"], r.timeScale);
        std::vector<std::string> placements;
        for (const json& a : dump["services"]["adRequests"])
            if (a["kind"] == "interstitial") placements.push_back(a["placement"]);
        // Order and repeats matter: the win row expects play_btn twice.
        EXPECT_EQ(placements, r.placements);
        EXPECT_EQ(dump["frames"], int(kSeconds * 60)) << "the run went on to its end";
        EXPECT_EQ(dump["ads"]["isShowingAds"], false);
        EXPECT_EQ(dump["log"]["errors"], 0) << dump["log"].dump();
    }
}

}  // namespace
