// The game's runner flags:
//   --level N    after start-up (the frame the lobby is first shown) open the
//                level menu and main level N as its tile would; a locked
//                level ends the run with status 1 (with --autoplay it is
//                unlocked first, as if the levels before it were won).
//   --autoplay   with --level: once the level is open, play its solution
//                (assets/levels/<template root name>/solution.json) as the run's
//                touch script, closing every ad that covers the level on the
//                way (TouchScript::SetClosesCovers). Cannot be combined with
//                --script.
#include <CLI/CLI.hpp>

#include <charconv>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/TouchScript.h"
#include "engine/runtime/RunnerExtension.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCatalogue.h"
#include "game/flow/LevelProgress.h"
#include "game/flow/MenuManager.h"
#include "game/flow/SceneController.h"

namespace pp {

namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";

struct GameRunState {
    int level = 0;  // 0: no --level
    bool autoplay = false;
    bool opened = false;
    std::string failure;  // why the level could not be opened or played
    int hook = 0;
    eng::World* world = nullptr;
};

GameRunState& state() {
    static GameRunState s;
    return s;
}

void Fail(GameRunState& s, std::string message) {
    s.failure = std::move(message);  // reported by stop(), which ends the run with status 1
    eng::Application::Quit();
}

// The template's root name, which is its file's stem: the copy is "<stem>(Clone)".
std::string TemplateName(const eng::GameObject& copy) {
    std::string name = copy.name;
    if (name.size() > kCloneSuffix.size() && name.ends_with(kCloneSuffix)) name.resize(name.size() - kCloneSuffix.size());
    return name;
}

void StartAutoplay(GameRunState& s, const eng::GameObject& copy) {
    const std::string solution = LevelCatalogue::SolutionPath(TemplateName(copy));
    const std::string file = eng::Assets::PathOf(solution);
    if (file.empty()) {
        Fail(s, "--autoplay: level " + std::to_string(s.level) + " has no solution file '" + solution + "'");
        return;
    }
    std::string error;
    std::optional<eng::TouchScript> script = eng::TouchScript::Load(file, error);
    if (!script) {
        Fail(s, "--autoplay: cannot load the solution of level " + std::to_string(s.level) + ": " + error);
        return;
    }
    eng::Debug::Log("Autoplay: level " + std::to_string(s.level) + " plays " + solution);
    script->SetClosesCovers(true);  // played as a player would: ads over the level are closed, then play goes on
    eng::StartScript(std::move(*script));
}

// Opens level s.level the way the lobby's Play button and the level's tile do.
void OpenRequestedLevel(GameRunState& s) {
    s.opened = true;
    SceneController* scenes = SceneController::Singleton;
    GameManager* gm = GameManager::Singleton;
    if (!scenes || !gm) {
        Fail(s, "--level " + std::to_string(s.level) + ": the scene has no scene controller or game manager");
        return;
    }
    scenes->LoadMenuLevelsScene();
    MenuManager* menu = MenuManager::Singleton;
    if (!menu) {
        Fail(s, "--level " + std::to_string(s.level) + ": the level menu did not start");
        return;
    }
    // A player reaches level N by winning the levels before it. An autoplayed
    // level that is still locked (a fresh data folder) is opened as if those
    // had been won; --level alone keeps the lock.
    if (s.autoplay && s.level <= menu->levelCount()) {
        const int before = LevelProgress::UnlockUpTo("", s.level);
        if (before < s.level) {
            LevelProgress::EnsureCurrentLevel("");  // a level was opened before, so opening N stores N
            eng::Debug::Log("--autoplay: level " + std::to_string(s.level) + " was locked (" +
                            LevelProgress::kLevelActived + " = " + std::to_string(before) +
                            "); the levels before it count as won");
            menu->SetDataLevels();
        }
    }
    const eng::GameObject* before = gm->currentLevelObject.get();
    menu->OpenLevel(s.level);
    eng::GameObject* copy = gm->currentLevelObject.get();
    if (!copy || copy == before || !copy->activeInHierarchy()) {
        const std::string n = std::to_string(s.level);
        const int unlocked = LevelProgress::LevelActived("", 0);
        if (unlocked < s.level)
            Fail(s, "--level " + n + ": level " + n + " is locked (" + LevelProgress::kLevelActived + " = " +
                        std::to_string(unlocked) + ")");
        else
            Fail(s, "--level " + n + ": level " + n + " is not in the catalogue (" + std::to_string(menu->levelCount()) +
                        " levels)");
        return;
    }
    eng::Debug::Log("--level " + std::to_string(s.level) + ": opened " + copy->path());
    if (s.autoplay) StartAutoplay(s, *copy);
}

const bool kGameRunnerRegistered = [] {
    eng::RunnerExtension ext;
    ext.name = "game";
    ext.addOptions = [](CLI::App& cli) {
        GameRunState& s = state();
        s = {};
        auto* level = cli.add_option("--level", s.level,
                                     "After start-up, open main level N (1..the menu's tiles) as its tile would; a "
                                     "locked level ends the run with status 1")
                          ->type_name("N")
                          ->check(CLI::Validator(
                              [](std::string& v) -> std::string {
                                  int n = 0;
                                  const char* end = v.data() + v.size();
                                  auto [p, ec] = std::from_chars(v.data(), end, n);
                                  if (ec != std::errc() || p != end || n < 1) return "'" + v + "' is not a level number >= 1";
                                  return {};
                              },
                              "N"));
        auto* autoplay = cli.add_flag("--autoplay", s.autoplay,
                                      "With --level: play the level's solution (levels/<level>/solution.json) once it is open");
        autoplay->needs(level);
        if (CLI::Option* script = cli.get_option_no_throw("--script")) autoplay->excludes(script);
    };
    ext.start = [](eng::World& world, const eng::RunOptions&, std::string& error) {
        GameRunState& s = state();
        if (s.level == 0) return true;
        MenuManager* menu = world.FindObjectOfType<MenuManager>(true);
        if (!menu || !world.FindObjectOfType<SceneController>(true)) {
            error = "--level needs a scene with the level menu and the scene controller";
            return false;
        }
        menu->BuildFromCatalogue();  // its tiles, when the catalogue makes them
        const auto tiles = static_cast<int>(menu->levelButtons.size());
        if (s.level > tiles) {
            error = "--level " + std::to_string(s.level) + ": the level menu has " + std::to_string(tiles) + " tiles";
            return false;
        }
        s.world = &world;
        s.opened = false;
        s.failure.clear();
        // At the end of the frame in which the lobby first shows (the loading
        // screen has finished), so the level opens as if Play then the tile
        // had been pressed on the next frame.
        s.hook = world.AddHook(eng::FramePhase::EndOfFrame, [&s] {
            if (s.opened) return;
            if (const SceneController* sc = SceneController::Singleton; sc && sc->currentScreen() == "LobbyScene")
                OpenRequestedLevel(s);
        });
        return true;
    };
    ext.stop = [](eng::World& world, std::string& error) {
        GameRunState& s = state();
        if (s.world != &world) return true;
        world.RemoveHook(s.hook);
        s.world = nullptr;
        if (!s.failure.empty()) {
            error = s.failure;
            return false;
        }
        if (!s.opened) {
            error = "--level " + std::to_string(s.level) + ": the run ended before the lobby was shown";
            return false;
        }
        return true;
    };
    eng::AddRunnerExtension(std::move(ext));
    return true;
}();

}  // namespace

}  // namespace pp
