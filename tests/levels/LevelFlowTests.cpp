// The game played end to end through the real binary, headless, from a fresh
// data folder: lobby -> level menu -> tile -> each level's solution -> win
// screen -> Next (or Replay, Home), then the stored progress, the level
// reports and the screen shown, read from the --dump document. Also the
// progress across a restart and `--level N --autoplay` for every level.
//
// The catalogue (which level has which number) is read from
// assets/levels/catalogue.json, and each level is played by its own solution
// file (assets/levels/<level>/solution.json), so the cases follow the game's
// data: LevelRow has one row per catalogue level.
//
// The scripted runs have the simulated outside services of a player (the
// shipped remote configuration, ads that fill), from tests/fixtures/services:
// the app-open ad that comes 7 s after start is closed by the script in the
// lobby, and interstitials close themselves after 0.3 s (the script waits
// for that before it plays on). --autoplay runs have the shipped services
// themselves (assets/services/default.json): the autoplayer closes every ad
// that covers the level, as a player would, and plays on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Prefs.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ScriptSteps.h"
#include "support/StartCatalogue.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kAssets = PP_SOURCE_ASSETS_DIR;
const fs::path kScenarios = fs::path(PP_TEST_FIXTURES) / "services";
const fs::path kShippedServices = kAssets / "services" / "default.json";
constexpr int kSeed = 7;

using proctest::CatalogueLevel;
using proctest::ReadFile;

std::vector<CatalogueLevel> Catalogue() { return proctest::StartSceneCatalogue(kAssets); }

fs::path SolutionFile(const std::string& stem) { return proctest::LevelSolutionFile(kAssets, stem); }
fs::path TemplateFile(const std::string& stem) { return proctest::LevelTemplateFile(kAssets, stem); }

// The menu's grid: 2 x 5 tiles a page.
constexpr int kTilesPerPage = 10;
int PageOf(int n) { return (n - 1) / kTilesPerPage + 1; }
std::string TilePath(int n) {
    return "MenuCanvas/LevelsPanel/Strip/Page" + std::to_string(PageOf(n)) + "/Level" + std::to_string(n);
}
std::string CopyPath(const std::string& stem) { return "PlayArea/" + stem + "(Clone)"; }

using testkit::steps::Tap;
using testkit::steps::WaitFor;

json Report(int level, const char* status) { return {{"platform", "Desktop"}, {"level", level}, {"status", status}}; }

class LevelFlow : public ::testing::Test {
protected:
    void SetUp() override {
        catalogue_ = Catalogue();
        if (catalogue_.empty()) GTEST_SKIP() << "the start scene has no level catalogue yet";
        for (const CatalogueLevel& l : catalogue_)
            if (!fs::exists(TemplateFile(l.stem)) || !fs::exists(SolutionFile(l.stem)))
                GTEST_SKIP() << "level '" << l.stem << "' (template or solution) is not in the assets yet";
    }

    const CatalogueLevel& Level(int n) const { return catalogue_.at(std::size_t(n - 1)); }
    int count() const { return int(catalogue_.size()); }

    // The steps of level n's solution file.
    json Solution(int n) const {
        const json doc = json::parse(ReadFile(SolutionFile(Level(n).stem)));
        return doc.at("steps");
    }
    static void Append(json& steps, const json& more) {
        for (const json& s : more) steps.push_back(s);
    }
    // From start-up to level n's tile pressed in the menu; the app-open ad
    // over the lobby is closed on the way.
    static json ToTile(int n) {
        json steps = json::array({WaitFor("LobbyCanvas/Play", 15), WaitFor("TestAds/Fullscreen/Close", 10),
                                  Tap("TestAds/Fullscreen/Close"), {{"do", "wait"}, {"seconds", 0.2}},
                                  Tap("LobbyCanvas/Play"), WaitFor(TilePath(n), 5)});
        // A tile on a later page: the arrow turns to it (the page glides in 0.35 s).
        for (int p = 1; p < PageOf(n); ++p)
            steps.insert(steps.end(), {Tap("MenuCanvas/Next"), {{"do", "wait"}, {"seconds", 0.5}}});
        steps.insert(steps.end(), {{{"do", "wait"}, {"seconds", 0.5}}, Tap(TilePath(n))});
        return steps;
    }
    // A data folder in which levels 1..unlocked are open (the ones before
    // won) and a level has been opened before.
    void SeedProgress(int unlocked) const {
        fs::remove_all(dir_ / "data");
        fs::create_directories(dir_ / "data");
        ASSERT_TRUE(eng::PrefsStore::Open((dir_ / "data").string()));
        eng::Prefs::SetInt("LevelActived", unlocked);
        eng::Prefs::SetInt("CurrentLevel", 1);  // present, so opening level n stores n
        eng::Prefs::Save();
        eng::PrefsStore::Close();
    }
    // Level n, once its copy is open (and an interstitial that came with it
    // has closed itself), played until its win screen offers Next.
    json PlayToWin(int n) const {
        json steps = json::array({WaitFor(CopyPath(Level(n).stem), 5), {{"do", "wait"}, {"seconds", 0.6}}});
        Append(steps, Solution(n));
        steps.push_back(WaitFor("WinScreen/Card/Next", 10));
        return steps;
    }

    // Runs the game headless for `seconds` with `steps` as its script (none
    // when empty) and `extra` flags; returns the dump. A script step that
    // fails (a waitFor that times out) ends the run with status 4.
    json Run(const json& steps, double seconds, std::vector<std::string> extra = {}, int expectedStatus = 0,
             const fs::path& scenario = kScenarios / "level_flow.json") {
        std::vector<std::string> args = {"--headless", "--seconds", std::to_string(seconds), "--seed",
                                         std::to_string(kSeed), "--data-dir", (dir_ / "data").string(), "--dump",
                                         (dir_ / "dump.json").string(), "--services", scenario.string()};
        if (!steps.empty()) {
            const fs::path script = dir_ / "script.json";
            std::ofstream(script) << json{{"steps", steps}}.dump(1);
            args.insert(args.end(), {"--script", script.string()});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        fs::remove(dir_ / "dump.json");
        const auto r = proctest::RunProcess(PP_RUNNER_PATH, args, dir_);
        EXPECT_EQ(r.status, expectedStatus) << r.err;
        if (!fs::exists(dir_ / "dump.json")) {
            ADD_FAILURE() << "no dump; stderr: " << r.err;
            return json::object();
        }
        return json::parse(ReadFile(dir_ / "dump.json"));
    }

    static json Pref(const json& dump, const char* key) { return dump.value("prefs", json::object()).value(key, json()); }

    // The text of the UIText on the object at `path`, from the dump's objects.
    static std::string UITextOf(const json& dump, const std::string& path) {
        for (const json& o : dump.value("objects", json::array()))
            if (o.value("path", "") == path)
                for (const json& c : o.value("components", json::array()))
                    if (c.value("type", "") == "UIText") return c.at("fields").value("text", "");
        return "<no " + path + ">";
    }

    std::vector<CatalogueLevel> catalogue_;
    testkit::TempDir dir_{"pp-flow"};
};

// From a fresh install: tile 1, then levels 1..k each won and left through
// Next. After the last level, Next opens a random one of the others.
TEST_F(LevelFlow, EachLevelWinsAndNextOpensTheFollowingOne) {
    for (int k = 1; k <= count(); ++k) {
        SCOPED_TRACE("levels 1.." + std::to_string(k));
        json steps = ToTile(1);
        for (int n = 1; n <= k; ++n) {
            Append(steps, PlayToWin(n));
            steps.push_back(Tap("WinScreen/Card/Next"));
        }
        steps.push_back({{"do", "wait"}, {"seconds", 0.5}});
        fs::remove_all(dir_ / "data");
        const json dump = Run(steps, 60.0 * k + 30);

        json reports = json::array();
        for (int n = 1; n <= k; ++n) {
            reports.push_back(Report(n + 1, "Start"));
            reports.push_back(Report(n + 1, "Win"));
        }
        if (k < count()) reports.push_back(Report(k + 2, "Start"));  // the random level after the last reports nothing
        EXPECT_EQ(dump["services"]["levelStatus"], reports);

        EXPECT_EQ(Pref(dump, "LevelActived"), std::min(k + 1, count()));
        EXPECT_EQ(Pref(dump, "CurrentLevel"), k + 1);
        const json& game = dump["game"];
        EXPECT_EQ(game["winShown"], false);
        EXPECT_EQ(game["isCompleted"], false);
        EXPECT_EQ(game["level"], k + 1);
        if (k < count()) {
            EXPECT_EQ(game["levelObject"], CopyPath(Level(k + 1).stem));
        } else {
            // Random slot 0..count-2 (the engine's range leaves out the top).
            bool known = false;
            for (int n = 1; n < count(); ++n) known |= game["levelObject"] == CopyPath(Level(n).stem);
            EXPECT_TRUE(known) << game["levelObject"];
        }
    }
}

TEST_F(LevelFlow, ReplayAfterAWinReportsAndReopensTheSameLevel) {
    json steps = ToTile(1);
    Append(steps, PlayToWin(1));
    steps.push_back(Tap("WinScreen/Card/Replay"));
    steps.push_back({{"do", "wait"}, {"seconds", 0.5}});
    const json dump = Run(steps, 60);
    EXPECT_EQ(dump["services"]["levelStatus"],
              json::array({Report(2, "Start"), Report(2, "Win"), Report(2, "Replay"), Report(2, "Start")}));
    EXPECT_EQ(Pref(dump, "LevelActived"), 2);
    EXPECT_EQ(dump["game"]["winShown"], false);
    EXPECT_EQ(dump["game"]["levelObject"], CopyPath(Level(1).stem));
}

// Progress survives a restart: the second run's menu shows level 2 open,
// and winning it unlocks level 3.
TEST_F(LevelFlow, ProgressSurvivesARestart) {
    json first = ToTile(1);
    Append(first, PlayToWin(1));
    json dump = Run(first, 60);
    EXPECT_EQ(Pref(dump, "LevelActived"), 2);
    EXPECT_EQ(dump["game"]["winShown"], true);

    json toMenu = json::array({WaitFor("LobbyCanvas/Play", 15), Tap("LobbyCanvas/Play"), WaitFor(TilePath(2), 5)});
    dump = Run(toMenu, 10);
    EXPECT_EQ(dump["game"]["screen"], "MenuScene");
    EXPECT_EQ(UITextOf(dump, "MenuCanvas/Progress/Count"), "2/" + std::to_string(count()));

    json second = ToTile(2);
    Append(second, PlayToWin(2));
    second.push_back(Tap("WinScreen/Card/Home"));
    second.push_back({{"do", "wait"}, {"seconds", 0.5}});
    dump = Run(second, 90);
    EXPECT_EQ(Pref(dump, "LevelActived"), 3);
    EXPECT_EQ(dump["game"]["screen"], "MenuScene");
    EXPECT_EQ(UITextOf(dump, "MenuCanvas/Progress/Count"), "3/" + std::to_string(count()));
    EXPECT_EQ(dump["services"]["levelStatus"], json::array({Report(3, "Start"), Report(3, "Win")}));
}

// --level 1 on a fresh install: the menu and then the level open as Play and
// the tile would (their reports and ad requests), and the dump says so.
TEST_F(LevelFlow, LevelFlagOpensTheLevelAfterTheLobby) {
    const json dump = Run(json::array(), 8, {"--level", "1"});
    const json& game = dump["game"];
    EXPECT_EQ(game["screen"], "");
    EXPECT_EQ(game["level"], 1);
    EXPECT_EQ(game["levelObject"], CopyPath(Level(1).stem));
    EXPECT_EQ(game["winShown"], false);
    EXPECT_EQ(game["pauseShown"], false);
    EXPECT_EQ(dump["services"]["levelStatus"], json::array({Report(2, "Start")}));
    json placements = json::array();
    for (const json& a : dump["services"]["adRequests"]) placements.push_back(a["placement"]);
    EXPECT_EQ(placements, json::array({"play_btn", "uimenu_thumail"}));
}

// --level N --autoplay opens level N as its tile would and plays its
// solution to the win screen with the shipped services: the app-open ad that
// comes 7 s after start, over the level, is closed by the autoplayer.
// Progress is pre-seeded with every level open.
TEST_F(LevelFlow, AutoplayWinsEveryLevel) {
    for (int n = 1; n <= count(); ++n) {
        SCOPED_TRACE("level " + std::to_string(n) + " (" + Level(n).stem + ")");
        // From a fresh data folder: a later level is opened as if the ones
        // before it were won, and its win unlocks the next.
        fs::remove_all(dir_ / "data");
        const json dump = Run(json::array(), 60, {"--level", std::to_string(n), "--autoplay"}, 0, kShippedServices);
        EXPECT_EQ(dump["game"]["winShown"], true);
        EXPECT_EQ(dump["game"]["level"], n);
        EXPECT_EQ(dump["game"]["levelObject"], CopyPath(Level(n).stem));
        EXPECT_EQ(dump["services"]["levelStatus"], json::array({Report(n + 1, "Start"), Report(n + 1, "Win")}));
        EXPECT_EQ(Pref(dump, "LevelActived"), std::min(n + 1, count()));
        EXPECT_EQ(Pref(dump, "CurrentLevel"), n);
    }
}

// One row per level of the catalogue file: with the levels before it won,
// the level is opened from its own menu tile, its solution is played to the
// win card, and the next level is unlocked and stored.
class LevelRow : public LevelFlow, public ::testing::WithParamInterface<CatalogueLevel> {};

TEST_P(LevelRow, OpensFromItsTileWinsAndUnlocksTheNext) {
    const CatalogueLevel& level = GetParam();
    const int n = level.number;
    ASSERT_EQ(Level(n).stem, level.stem);
    SeedProgress(n);
    json steps = ToTile(n);
    Append(steps, PlayToWin(n));
    const json dump = Run(steps, 90);
    const json& game = dump["game"];
    EXPECT_EQ(game["levelObject"], CopyPath(level.stem));
    EXPECT_EQ(game["level"], n);
    EXPECT_EQ(game["winShown"], true);
    EXPECT_EQ(dump["services"]["levelStatus"], json::array({Report(n + 1, "Start"), Report(n + 1, "Win")}));
    // The last level has no next one: the count stays at the catalogue's size.
    EXPECT_EQ(Pref(dump, "LevelActived"), std::min(n + 1, count()));
    EXPECT_EQ(Pref(dump, "CurrentLevel"), n);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, LevelRow, ::testing::ValuesIn(proctest::StartSceneCatalogue(kAssets)),
                         [](const ::testing::TestParamInfo<CatalogueLevel>& info) {
                             return std::to_string(info.param.number) + "_" + info.param.stem;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(LevelRow);

// An ad that comes up in the middle of a drag: the player leaves the game and
// comes back during the first drag of the bubble wrap, the return shows the
// app-open ad, the autoplayer closes it with its X and plays the broken-off
// drag again from its start; the level is won.
TEST_F(LevelFlow, AutoplayClosesAnAdThatOpensInTheMiddleOfADragAndStillWins) {
    int n = 0;
    for (int i = 1; i <= count(); ++i)
        if (Level(i).stem == "bubble_wrap") n = i;
    if (n == 0) GTEST_SKIP() << "no bubble wrap level in the catalogue";
    const json steps = Solution(n);
    ASSERT_EQ(steps.at(0).value("do", ""), "drag");
    SeedProgress(count());
    const json dump = Run(json::array(), 30, {"--level", std::to_string(n), "--autoplay"}, 0,
                          kScenarios / "autoplay_mid_drag.json");
    EXPECT_EQ(dump["game"]["winShown"], true);
    EXPECT_EQ(dump["services"]["levelStatus"], json::array({Report(n + 1, "Start"), Report(n + 1, "Win")}));
    const std::string log = ReadFile(dir_ / "data" / "log.txt");
    EXPECT_NE(log.find("a test ad (MAX · App open) covers the game; the script waits to close it; step 1 (drag) "
                       "starts again after it"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("taps TestAds/Fullscreen/Close to close a test ad (MAX · App open)"), std::string::npos);
    EXPECT_NE(log.find("the game is uncovered; the script goes on"), std::string::npos);
}

// Each template's root is named after its folder, which is how --autoplay
// finds the solution from the level copy.
TEST_F(LevelFlow, TemplateRootsAreNamedAfterTheirFolders) {
    for (const CatalogueLevel& l : catalogue_) {
        const json doc = json::parse(ReadFile(TemplateFile(l.stem)));
        EXPECT_EQ(doc.at("objects").at(0).value("name", ""), l.stem) << TemplateFile(l.stem);
    }
}

}  // namespace
