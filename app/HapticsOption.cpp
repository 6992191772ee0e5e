// `--haptics on|basic|off`: what the desktop stand-in of the device's haptics
// answers (on: haptics and advanced haptics, basic: haptics only, off:
// neither), and the dump's `haptics` section (supported, advanced, played).
#include <CLI/CLI.hpp>

#include <string>

#include "app/Dump.h"
#include "app/Runner.h"
#include "engine/platform/Haptics.h"

namespace app {

namespace {

std::string& mode() {
    static std::string m = "on";
    return m;
}

const bool kHapticsOptionRegistered = [] {
    RunnerExtension ext;
    ext.name = "haptics";
    ext.order = 2;
    ext.addOptions = [](CLI::App& cli) {
        mode() = "on";
        cli.add_option("--haptics", mode(), "What the device's haptics support: on (with advanced), basic or off")
            ->check(CLI::IsMember({"on", "basic", "off"}))
            ->type_name("on|basic|off");
    };
    ext.start = [](eng::World&, const RunOptions&, std::string&) {
        const std::string& m = mode();
        eng::Haptics::SetSupport(m != "off", m == "on");
        eng::Haptics::ResetCount();
        return true;
    };
    AddRunnerExtension(std::move(ext));
    Dump::AddSection("haptics", [] {
        return nlohmann::json{{"supported", eng::Haptics::SupportsHaptics()},
                              {"advanced", eng::Haptics::MeetsAdvancedRequirements()},
                              {"played", eng::Haptics::playCount()}};
    });
    return true;
}();

}  // namespace

}  // namespace app
