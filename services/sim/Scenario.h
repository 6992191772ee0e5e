// The scenario document that drives the simulated services of a run
// (--services FILE; docs/services.md). Every object is checked against its
// known keys: a typo is an error, never a silently untested case.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/DateTime.h"

namespace svc::sim {

// A revenue value as written: a number, a list used in turn, a {min,max}
// range drawn from the unit's generator, or "NaN"/"Inf"/"-Inf".
struct RevenueSpec {
    enum class Kind { Fixed, List, Range } kind = Kind::Range;
    std::vector<double> values;  // Fixed: one; List: in turn (the last repeats)
    double min = 0.001, max = 0.02;
};

struct RewardSpec {
    enum class When { AfterMs, OnClose, Never } when = When::AfterMs;
    int afterMs = 5000;
    int count = 1;
    bool onWorker = false;         // thread "worker"
    bool beforeHidden = true;      // order "before_hidden"
};

// A load script entry: "fill", "fill@1200", "fail:NoFill", "fail:NetworkError@300", "never"; AdMob also "null_ad", "error".
struct LoadStep {
    enum class Kind { Fill, Fail, Never, NullAd, Error } kind = Kind::Fill;
    std::string code;              // Fail: the error code's name
    std::optional<int> latencyMs;  // "@N"
};

// A show script entry: "ok", "fail:<Code>", "silent".
struct ShowStep {
    enum class Kind { Ok, Fail, Silent } kind = Kind::Ok;
    std::string code;
};

struct UnitSpec {
    double fillRate = 1;
    std::vector<int> loadLatencyMs{500};  // one value or a list used in turn
    RevenueSpec revenue;
    std::optional<RevenueSpec> paidRevenue;
    std::string network = "SimNet";
    std::vector<LoadStep> script;
    std::vector<ShowStep> showScript;
    std::optional<int> closeAfterMs;  // nullopt: the player or a script closes it
    int closeButtonAfterMs = 0;
    RewardSpec reward;
    // AdMob only.
    int64_t paidMicros = 2500;
    int errorCode = 3;
    std::string errorMessage = "No fill.";
    std::optional<double> expireSeconds;
};

struct InitSpec {
    bool never = false;
    int latencyMs = 300;
    std::string geography = "Other";  // MAX: "Other", "Gdpr", "Unknown"
};

struct BannerSpec {
    bool fill = true;
    int loadLatencyMs = 500;
    double refreshSeconds = 30;
    RevenueSpec revenue;
    int heightDp = 50;
};

struct SdkSpec {
    InitSpec init;
    bool callbacksOnWorker = false;
    UnitSpec defaults;
    std::map<std::string, UnitSpec> units;  // unit id -> spec (missing members from defaults)
    // MAX only.
    std::string concurrent = "fail:FullscreenAdAlreadyShowing";  // or "stack"
    std::string notReady = "fail:FullscreenAdNotReady";
    BannerSpec banner;
    std::string consentAnswer = "accept";  // "accept", "reject", "player"
    int consentLatencyMs = 200;

    const UnitSpec& Unit(const std::string& id) const;
};

struct FetchSpec {
    // "success", "error", "throttled", "cancelled", "pending", "never"
    std::string outcome = "success";
    int latencyMs = 1500;
    double throttleSeconds = 3600;
    // The {task, info} form for odd pairs (both set, outcome ""):
    // task "completed" | "faulted" | "cancelled";
    // info "success" | "error" | "throttled" | "pending" | "unchanged".
    std::string task;
    std::string info;
};

struct RemoteConfigSpec {
    std::string servedFile;  // resolved path of {"values": {...}}
    std::string dependency = "Available";  // a DependencyStatus name or "never"
    int dependencyLatencyMs = 100;
    FetchSpec fetchDefault;
    std::vector<FetchSpec> fetches;  // consumed in call order
    std::string activate = "sync";   // "sync", "latency_ms:N", "never"
    std::string defaultsMode = "replace";
    bool infoPendingWhileInFlight = false;
};

struct LifecycleSpec {
    bool fullscreenBackgroundsApp = true;
    int backgroundAfterMs = 30;
    bool hiddenThenForeground = true;  // close_order
};

struct TimelineEntry {
    int atMs = 0;
    std::string cmd;
    nlohmann::json args;
};

struct Scenario {
    uint64_t seed = 1;
    std::optional<std::string> clockStartLocal;  // "2024-03-03T07:30:00"
    std::optional<std::string> clockTz;          // "Europe/Berlin"
    LifecycleSpec lifecycle;
    SdkSpec max;
    SdkSpec admob;
    RemoteConfigSpec remoteConfig;
    std::vector<TimelineEntry> timeline;

    // Reads a scenario; relative paths are taken from `baseDir`. On failure
    // returns nullopt and sets `error` to "<path>: <what>" (e.g.
    // "max.units.0000000000000001: unknown key 'fil_rate'").
    static std::optional<Scenario> Parse(std::string_view text, const std::string& baseDir, std::string& error);
    static std::optional<Scenario> Load(const std::string& file, std::string& error);
    // The built-in scenario a player gets (assets/services/default.json).
    static std::optional<Scenario> Default(std::string& error);
};

// "2024-03-03T07:30:00" (optionally with ".mmm"); nullopt when malformed or out of range.
std::optional<eng::LocalDateTime> ParseLocalDateTime(std::string_view text);
// One fetch entry as written in the scenario or a timeline `rc.enqueue_fetch`
// command; `path` names it in the error.
std::optional<FetchSpec> ParseFetchSpec(const nlohmann::json& j, const std::string& path, std::string& error);

}  // namespace svc::sim
