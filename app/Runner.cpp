#include "app/Runner.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <SDL.h>

#include "app/BuildInfo.h"
#include "app/Dump.h"
#include "app/Window.h"
#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/input/SdlInput.h"
#include "engine/input/TouchScript.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneLoader.h"

namespace app {

namespace {

constexpr const char* kProgram = "pocket-puzzles";
constexpr double kHeadlessStep = 1.0 / 60.0;
constexpr double kMaxSeconds = 1e7;  // about four months of simulated play; keeps S*60 exact in int64

std::vector<RunnerExtension>& extensions() { return eng::RunnerExtensions(); }

// One line on stderr, also kept in log.txt (the console copy is muted so the
// message appears once).
void ReportError(const std::string& message) {
    eng::LogSystem::SetConsoleEnabled(false);
    eng::Debug::LogError(message);
    eng::LogSystem::SetConsoleEnabled(true);
    std::cerr << kProgram << ": " << message << '\n';
}

// Counts the error lines written during the run for the dump's `log`
// section. The captured lines are dropped every frame so a long windowed
// session does not keep its whole log in memory.
class ErrorCounter {
public:
    void Collect() {
        for (const auto& line : capture_.lines()) {
            if (line.level == eng::LogLevel::Error) {
                ++errors_;
                if (recent_.size() < kKeep) recent_.push_back(line.text);
            } else if (line.level == eng::LogLevel::Warning) {
                ++warnings_;
            }
        }
        capture_.Clear();
    }
    nlohmann::json ToJson() {
        Collect();
        return {{"errors", errors_}, {"warnings", warnings_}, {"firstErrors", recent_}};
    }

private:
    static constexpr std::size_t kKeep = 20;
    eng::LogCapture capture_;
    int64_t errors_ = 0, warnings_ = 0;
    std::vector<std::string> recent_;
};

// Sets up the data directory: log.txt and the preferences store. Problems are
// reported and the run continues on defaults, as the game would on a phone.
void OpenDataDir(const RunOptions& o) {
    eng::DataDir::SetOverride(o.dataDir.empty() ? std::string() : std::filesystem::absolute(o.dataDir).string());
    const std::string dir = eng::DataDir::Path();  // logs an error naming the folder when it fails
    if (dir.empty()) {
        eng::Debug::LogError("No data directory: preferences and log.txt are not kept this run");
        return;
    }
    eng::LogSystem::OpenFile((std::filesystem::path(dir) / "log.txt").string());
    eng::PrefsStore::Open(dir);
}

void CloseDataDir() {
    eng::PrefsStore::Close();
    eng::LogSystem::CloseFile();
}

// The frame loop's view of the touch script: Update before each Tick; a
// runtime error ends the run.
bool StepScript(std::optional<eng::TouchScript>& script, eng::World& world, double dt, std::string& error) {
    if (auto started = eng::TakeStartedScript()) script = std::move(started);
    if (!script) return true;
    script->Update(world, dt);
    if (!script->error().empty()) {
        error = "script error: " + script->error();
        return false;
    }
    return true;
}

// Validators with plain messages (CLI11's ranges print the type's limits).
CLI::Validator WholeNumberCheck() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            int64_t n = 0;
            const char* end = v.data() + v.size();
            auto [p, ec] = std::from_chars(v.data(), end, n);
            if (ec != std::errc() || p != end || n < 0) return "'" + v + "' is not a whole number >= 0";
            return {};
        },
        "N");
}

CLI::Validator SecondsCheck() {
    return CLI::Validator(
        [](std::string& v) -> std::string {
            double s = 0;
            const char* end = v.data() + v.size();
            auto [p, ec] = std::from_chars(v.data(), end, s);
            if (ec != std::errc() || p != end || !std::isfinite(s) || s < 0 || s > kMaxSeconds)
                return "'" + v + "' is not a number of seconds between 0 and 1e7";
            return {};
        },
        "S");
}

}  // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, RunOptions& out, std::string& err,
                                std::string* helpText) {
    CLI::App cli{"Pocket Puzzles: a casual puzzle game. Runs in a window, or headless for tests and tools.", kProgram};
    cli.add_flag("--headless", out.headless, "No window and no sound; a simulated 1/60 s clock, as fast as possible");
    auto* frames = cli.add_option("--frames", out.frames, "Stop after N frames")->check(WholeNumberCheck());
    auto* seconds = cli.add_option("--seconds", out.seconds, "Stop after S seconds of simulated time (S*60 frames)")
                        ->check(SecondsCheck());
    frames->excludes(seconds);
    cli.add_option("--scene", out.scene, "Start scene file (default: scenes/start.json in the assets)");
    cli.add_option("--data-dir", out.dataDir, "Folder for preferences and log.txt");
    cli.add_option("--seed", out.seed, "Seed of the random number generator");
    cli.add_option("--script", out.script, "Scripted touches (JSON)");
    cli.add_option("--dump", out.dump, "Write the final state as JSON to FILE at exit");
    cli.add_option("--assets", out.assets, "Asset root folder")->check(CLI::ExistingDirectory);
    cli.set_version_flag("--version", std::string(pp::VersionString()));
    for (auto& ext : extensions())
        if (ext.addOptions) ext.addOptions(cli);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        if (helpText) *helpText = cli.help();
        else std::cout << cli.help();
        return kExitOk;
    } catch (const CLI::CallForVersion&) {
        if (helpText) *helpText = std::string(pp::VersionString()) + "\n";
        else std::cout << pp::VersionString() << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err = std::string(e.what()) + " (see --help)";
        return kExitUsage;
    }
    if (out.headless && !out.frames && !out.seconds) {
        err = "--headless needs --frames or --seconds";
        return kExitUsage;
    }
    return std::nullopt;
}

int Run(const RunOptions& o) {
    eng::Application::isHeadless = o.headless;
    if (!o.assets.empty()) eng::Assets::setRoot(std::filesystem::absolute(o.assets).string());

    eng::TakeStartedScript();  // nothing carries over from an earlier run in this process
    ErrorCounter errorCounter;
    OpenDataDir(o);
    eng::Debug::Log(std::string(pp::VersionString()) + (o.headless ? ", headless" : ", windowed"));
    if (o.seed) eng::Random::InitState(*o.seed);

    // The touch script is read before anything wakes, so a bad file stops
    // the run before the scene has side effects.
    std::optional<eng::TouchScript> script;
    if (!o.script.empty()) {
        std::string error;
        script = eng::TouchScript::Load(o.script, error);
        if (!script) {
            ReportError("cannot load script: " + error);
            CloseDataDir();
            return kExitScript;
        }
    }

    // The window (offscreen when headless) opens before the scene loads:
    // renderers made by the scene may need the GL context.
    // A host that already runs SDL (the test program's GL context) keeps it:
    // the run then shuts down only the subsystems it opened itself.
    bool sdlStarted = false;
    const bool sdlWasRunning = SDL_WasInit(SDL_INIT_EVERYTHING) != 0;
    std::unique_ptr<Window> window;
    if (SDL_Init(0) != 0) {
        ReportError(std::string("cannot start SDL: ") + SDL_GetError());
        CloseDataDir();
        return kExitFailure;
    }
    sdlStarted = true;
    {
        std::string error;
        window = o.headless ? Window::OpenOffscreen(error) : Window::Open(eng::Application::productName(), error);
        if (!window && !o.headless) {
            ReportError(error + " (use --headless to run without a display)");
            if (!sdlWasRunning) SDL_Quit();
            CloseDataDir();
            return kExitFailure;
        }
        // Headless runs without GL still simulate; only pictures need it.
        if (!window) eng::Debug::LogWarning("Headless run without drawing: " + error);
    }

    int status = kExitOk;
    {
        eng::World world;  // current from here on

        // Draws the world each frame; made after the world (it hooks into its
        // Render phase) and destroyed before it.
        std::unique_ptr<eng::RenderSystem> renderSystem;
        if (window && window->hasGLContext()) {
            std::string error;
            renderSystem = eng::RenderSystem::Create(world, error);
            if (!renderSystem) eng::Debug::LogError("Renderer: cannot start: " + error + "; running without drawing");
            // Headless frames are drawn only when a picture is taken (see docs/rendering.md).
            else if (o.headless) renderSystem->SetDrawEveryFrame(false);
        }
        if (renderSystem) {
            Dump::AddSection("render", [&renderSystem] {
                // A headless run may not have drawn its last frame: draw it, so
                // the counts describe what the player would see at the end.
                if (!renderSystem->drawnThisFrame()) renderSystem->RenderFrame();
                const eng::RenderStats& s = renderSystem->lastFrameStats();
                return nlohmann::json{{"framesDrawn", renderSystem->framesDrawn()},
                                      {"drawCalls", s.drawCalls},
                                      {"batches", s.batches},
                                      {"renderers", s.renderers},
                                      {"textureUploads", s.textureUploads},
                                      {"uploadedTexels", s.uploadedTexels}};
            });
        }

        // The loader reads relative names under the assets folder; --scene is
        // relative to the working directory like every other path flag.
        std::string scenePath = o.scene.empty() ? std::string() : std::filesystem::absolute(o.scene).string();
        bool toolMode = false;
        for (const auto& ext : extensions())
            if (ext.replacesStartScene && ext.replacesStartScene()) toolMode = true;
        if (scenePath.empty() && !toolMode) {
            const auto start = std::filesystem::path(eng::Assets::root()) / "scenes" / "start.json";
            if (std::filesystem::exists(start)) scenePath = start.string();
            else eng::Debug::Log("No start scene at " + start.string() + "; running an empty world");
        }
        if (!scenePath.empty()) {
            eng::SceneLoadResult loaded = eng::SceneLoader::LoadScene(scenePath, world);
            if (!loaded) {
                // One line per fault; each names the file, object, component and field.
                for (const eng::SceneError& e : loaded.errors) ReportError("cannot load scene: " + e.what());
                status = kExitScene;
            }
        }

        bool started = status == kExitOk;
        std::vector<RunnerExtension*> running;
        if (started) {
            for (auto& ext : extensions()) {
                if (!ext.start) { running.push_back(&ext); continue; }
                std::string error;
                if (!ext.start(world, o, error)) {
                    ReportError(ext.name + ": " + error);
                    status = kExitFailure;
                    started = false;
                    break;
                }
                running.push_back(&ext);
            }
            // The ones already started undo their work while the world is still there.
            if (!started)
                for (auto it = running.rbegin(); it != running.rend(); ++it) {
                    std::string error;
                    if ((*it)->stop && !(*it)->stop(world, error)) ReportError(error);
                }
        }

        if (started) {
            Dump::AddSection("log", [&errorCounter] { return errorCounter.ToJson(); });
            const std::optional<int64_t> limit = o.frameLimit();
            std::string scriptError;
            int64_t frame = 0;

            if (o.headless) {
                for (; !limit || frame < *limit; ++frame) {
                    if (!StepScript(script, world, kHeadlessStep, scriptError)) break;
                    world.Tick(kHeadlessStep);
                    errorCounter.Collect();
                    if (eng::Application::quitRequested()) break;
                }
            } else {
                using Clock = std::chrono::steady_clock;
                eng::SdlInput sdlInput(window->handle());
                // Touches map back through the letterbox the frame is shown in.
                sdlInput.SetWindowToScreen(
                    [handle = window->handle()](eng::Vec2 p) { return Window::WindowToScreen(handle, p); });
                auto last = Clock::now();
                auto deadline = last;
                int vsyncWanted = -1;      // vSyncCount > 0 as last applied; -1 before the first frame
                bool vsyncActive = false;  // the driver accepted swap interval 1
                while (!limit || frame < *limit) {
                    const bool open = window->PollEvents([&](const SDL_Event& e) {
                        if (e.type == SDL_WINDOWEVENT) {
                            if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) world.SetApplicationPaused(true);
                            else if (e.window.event == SDL_WINDOWEVENT_RESTORED && world.applicationPaused())
                                world.SetApplicationPaused(false);
                        }
                        sdlInput.HandleEvent(e);
                    });
                    if (!open) break;

                    const int wantVsync = eng::QualitySettings::vSyncCount > 0 ? 1 : 0;
                    if (wantVsync != vsyncWanted) {
                        const bool ok = window->SetVSync(wantVsync == 1);
                        vsyncActive = wantVsync == 1 && ok;
                        if (wantVsync == 1 && !ok)
                            eng::Debug::Log("Window: vertical sync unavailable; pacing frames by the clock");
                        vsyncWanted = wantVsync;
                    }

                    const auto now = Clock::now();
                    const double dt = std::chrono::duration<double>(now - last).count();
                    last = now;
                    if (!StepScript(script, world, dt, scriptError)) break;
                    world.Tick(dt);
                    window->Present();
                    errorCounter.Collect();
                    ++frame;
                    if (eng::Application::quitRequested()) break;

                    // Pacing: vertical sync when asked for and available;
                    // otherwise sleep to the target frame rate, with 60 standing
                    // in for a vertical sync the driver does not have.
                    double fps = 0;
                    if (!vsyncActive && eng::Application::targetFrameRate > 0) fps = eng::Application::targetFrameRate;
                    else if (wantVsync && !vsyncActive) fps = 60;
                    if (fps > 0) {
                        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                        deadline += period;
                        const auto t = Clock::now();
                        if (deadline < t - period) deadline = t;  // fell behind: do not try to catch up
                        std::this_thread::sleep_until(deadline);
                    } else {
                        deadline = Clock::now();
                    }
                }
            }

            if (!scriptError.empty()) {
                ReportError(scriptError);
                status = kExitScript;
            }
            for (auto it = running.rbegin(); it != running.rend(); ++it) {
                std::string error;
                if ((*it)->stop && !(*it)->stop(world, error)) {
                    ReportError(error);
                    if (status == kExitOk) status = kExitFailure;
                }
            }

            if (!o.dump.empty()) {
                std::string error;
                if (!Dump::Write(o.dump, Dump::Build(world), error)) {
                    ReportError(error);
                    if (status == kExitOk) status = kExitFailure;
                }
            }
            Dump::RemoveSection("log");
        }
        Dump::RemoveSection("render");
    }  // the world is torn down here: OnDisable / OnDestroy run while prefs and log are still open

    eng::TakeStartedScript();
    window.reset();
    if (sdlStarted && !sdlWasRunning) SDL_Quit();
    CloseDataDir();
    return status;
}

}  // namespace app

namespace pp {

int RunMain(int argc, char** argv) {
    app::RunOptions options;
    std::string error;
    if (auto code = app::ParseOptions(argc, argv, options, error)) {
        if (*code != app::kExitOk) std::cerr << "pocket-puzzles: " << error << '\n';
        return *code;
    }
    return app::Run(options);
}

}  // namespace pp
