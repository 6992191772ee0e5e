// `--services FILE`: the scenario of the simulated outside services for this
// run (default: assets/services/default.json). The file is read while the
// command line is parsed, so a bad scenario ends the run with the usage exit
// status before the data directory is touched. The run's hub writes its
// records into the data directory and is detached (files flushed) at stop.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Asset.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDir.h"
#include "engine/runtime/RunnerExtension.h"
#include "services/sim/AdPresenter.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimLog.h"
#include "services/sim/TestAdOverlay.h"

namespace svc::sim {

namespace {

struct RunState {
    std::optional<Scenario> scenario;  // from --services
    std::unique_ptr<SimHub> hub;
    std::unique_ptr<AdPresenter> presenter;
};

RunState& state() {
    static RunState s;
    return s;
}

const bool kServicesRunnerRegistered = [] {
    eng::RunnerExtension ext;
    ext.name = "services";
    ext.order = 1;
    ext.addOptions = [](CLI::App& cli) {
        state().scenario.reset();
        cli.add_option_function<std::string>(
               "--services",
               [](const std::string& file) {
                   std::string error;
                   auto s = Scenario::Load(file, error);
                   if (!s) throw CLI::ValidationError("services scenario '" + file + "': " + error);
                   state().scenario = std::move(s);
               },
               "Scenario of the simulated ad, configuration, analytics and notification services (JSON)")
            ->type_name("FILE");
    };
    ext.start = [](eng::World& world, const eng::RunOptions& o, std::string& error) {
        RunState& st = state();
        std::optional<Scenario> scenario = std::move(st.scenario);
        st.scenario.reset();
        if (!scenario) {
            const auto file = std::filesystem::path(eng::Assets::root()) / "services" / "default.json";
            std::error_code ec;
            if (std::filesystem::exists(file, ec)) {
                scenario = Scenario::Default(error);
                if (!scenario) {
                    error = "services scenario " + error;  // the shipped file is broken
                    return false;
                }
            } else {
                // Another asset folder without the shipped scenario (tools, tests).
                eng::Debug::Log("No services scenario at " + file.string() +
                                "; the simulated services run on their built-in values, serving no configuration");
                scenario = Scenario::Parse("{}", "", error);
            }
        }
        st.hub = std::make_unique<SimHub>(std::move(*scenario), eng::DataDir::Path());
        st.hub->SetWaitForWorkers(o.headless);
        st.hub->Attach(world);
        // The test ads are drawn by the TestAds overlay unless another presenter was registered.
        if (const auto& make = SimHub::presenterFactory()) st.presenter = make(world, *st.hub);
        else st.presenter = std::make_unique<TestAdOverlay>(world);
        st.hub->SetPresenter(st.presenter.get());
        return true;
    };
    ext.stop = [](eng::World&, std::string&) {
        RunState& st = state();
        if (st.hub) {
            st.hub->SetPresenter(nullptr);
            st.presenter.reset();
            st.hub->Detach();
            st.hub.reset();
        }
        return true;
    };
    eng::AddRunnerExtension(std::move(ext));
    return true;
}();

}  // namespace

}  // namespace svc::sim
