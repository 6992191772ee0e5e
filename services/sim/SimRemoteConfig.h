// Remote configuration stand-in: dependency check, defaults, fetch outcomes
// from the scenario, activation, value layers (active, persisted in the data
// directory as remote_config_state.json -> defaults -> static "" / 0).
// Deliveries run on the main thread through the hub's scheduler; Info() is
// updated before a fetch's continuation runs.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "services/RemoteConfigService.h"
#include "services/sim/Scenario.h"

namespace svc::sim {

class SimHub;

class SimRemoteConfig final : public IRemoteConfigService {
public:
    explicit SimRemoteConfig(SimHub& hub);

    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void SetDefaultsAsync(std::map<std::string, DefaultValue> defaults) override;
    void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) override;
    FetchInfo Info() override;
    void ActivateAsync(std::function<void(bool changed)> done) override;
    ConfigValue GetValue(const std::string& key) override;

    // --- control API -----------------------------------------------------------
    // The next fetch (after the scenario's `fetches`) takes these, in order.
    void EnqueueFetch(FetchSpec spec);
    void EnqueueFetch(const std::string& outcome);
    // Forgets the active layer and its file.
    void ResetPersisted();
    const std::map<std::string, std::string>& activeValues() const { return active_; }
    const std::map<std::string, std::string>& defaultValues() const { return defaults_; }
    int fetchesInFlight() const { return inFlight_; }

    // The served document's values as texts: objects/arrays as compact JSON,
    // numbers as their shortest text, booleans "true"/"false", strings
    // verbatim; null members are not served.
    static std::optional<std::map<std::string, std::string>> ReadServed(const std::string& file, std::string& error);
    // The whole trimmed text as a C-locale number; nullopt when it is not one
    // (also "", "abc", "true" and values beyond the double range).
    static std::optional<double> ToDouble(std::string_view text);

private:
    FetchSpec NextFetch();
    void Complete(const FetchSpec& spec, const std::function<void(TaskOutcome)>& done);
    void Activate(const std::function<void(bool)>& done);
    void Persist();
    std::string StatePath() const;

    SimHub& hub_;
    std::deque<FetchSpec> queue_;
    FetchInfo info_;
    std::optional<std::map<std::string, std::string>> fetched_;
    std::map<std::string, std::string> active_;
    std::map<std::string, std::string> defaults_;
    int inFlight_ = 0;
};

}  // namespace svc::sim
