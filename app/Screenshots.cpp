// `--screenshot FILE [--at S]`, repeatable: writes what the player sees at
// the logical 1080 x 1920 as PNG once S seconds of simulated time have run
// (the i-th --at belongs to the i-th --screenshot; one without an --at is
// taken after the last frame). Works headless through the offscreen context.
#include <CLI/CLI.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace app {

namespace {

struct Shot {
    std::string file;
    int64_t frame = -1;  // taken after this frame; -1: after the last one
    bool taken = false;
    std::string error;  // why it could not be written
};

struct ScreenshotState {
    std::vector<std::string> files;
    std::vector<double> at;
    std::vector<Shot> shots;
    int hook = 0;
    int64_t frame = 0;
    eng::World* world = nullptr;
};

ScreenshotState& screenshotState() {
    static ScreenshotState s;
    return s;
}

void Take(Shot& shot) {
    shot.taken = true;
    eng::RenderSystem* rs = eng::RenderSystem::current();
    if (!rs) {
        shot.error = "Screenshot '" + shot.file + "' not taken: nothing is drawn in this run";
        eng::Debug::LogError(shot.error);
        return;
    }
    if (!rs->drawnThisFrame()) rs->RenderFrame();
    std::string error;
    if (rs->SaveScreenshot(shot.file, error)) {
        eng::Debug::Log("Screenshot written: " + shot.file);
    } else {
        shot.error = error;
        eng::Debug::LogError(error);
    }
}

const bool kScreenshotsRegistered = [] {
    RunnerExtension ext;
    ext.name = "screenshots";
    ext.order = 2;
    ext.addOptions = [](CLI::App& cli) {
        ScreenshotState& s = screenshotState();
        s = {};
        cli.add_option("--screenshot", s.files, "Write what the player sees (1080 x 1920) as PNG to FILE; repeatable");
        cli.add_option_function<std::vector<double>>(
               "--at",
               [&s](const std::vector<double>& at) {
                   if (at.size() > s.files.size())
                       throw CLI::ValidationError("--at", "more --at values than --screenshot files");
                   for (double v : at)
                       if (!std::isfinite(v) || v < 0 || v > 1e7)
                           throw CLI::ValidationError("--at", "'" + std::to_string(v) + "' is not a number of seconds between 0 and 1e7");
                   s.at = at;
               },
               "Simulated seconds at which the matching --screenshot is taken; repeatable")
            ->type_name("S");
    };
    ext.start = [](eng::World& world, const RunOptions& o, std::string& error) {
        ScreenshotState& s = screenshotState();
        s.shots.clear();
        if (s.files.empty()) return true;
        if (!eng::RenderSystem::current()) {
            error = "--screenshot needs OpenGL (the offscreen driver when headless), which this run does not have";
            return false;
        }
        const std::optional<int64_t> limit = o.frameLimit();
        for (std::size_t i = 0; i < s.files.size(); ++i) {
            Shot shot;
            shot.file = std::filesystem::absolute(s.files[i]).string();
            if (i < s.at.size()) {
                // Frame n ends at n / 60 s; --at 0 is the first frame.
                shot.frame = std::max<int64_t>(1, std::llround(s.at[i] * 60.0));
                if (limit && shot.frame > *limit) {
                    error = "--at " + std::to_string(s.at[i]) + " is after the end of the run (" + std::to_string(*limit) +
                            " frames)";
                    return false;
                }
            }
            s.shots.push_back(shot);
        }
        s.frame = 0;
        s.world = &world;
        // After the render system's own Render hook, so the frame is complete.
        s.hook = world.AddHook(eng::FramePhase::Render, [&s] {
            ++s.frame;
            for (Shot& shot : s.shots)
                if (!shot.taken && shot.frame == s.frame) Take(shot);
        }, 1000);
        return true;
    };
    ext.stop = [](eng::World& world, std::string& error) {
        ScreenshotState& s = screenshotState();
        if (s.world != &world) return true;
        for (Shot& shot : s.shots) {
            if (shot.taken) continue;
            if (shot.frame > 0)
                eng::Debug::LogWarning("Screenshot '" + shot.file + "': the run ended before its time; taken at the end");
            Take(shot);
        }
        world.RemoveHook(s.hook);
        s.world = nullptr;
        // A screenshot that was asked for and not written fails the run.
        for (const Shot& shot : s.shots)
            if (!shot.error.empty()) {
                error = shot.error;
                return false;
            }
        return true;
    };
    AddRunnerExtension(std::move(ext));
    return true;
}();

}  // namespace

}  // namespace app
