// A scripted remote-configuration service for the game's tests: it keeps the
// completions the game registers until the test releases them, serves the
// values a test puts in, and falls back to the registered defaults (as text)
// and then to the static layer.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "services/RemoteConfigService.h"

namespace pp::testing {

class FakeRemoteConfig final : public svc::IRemoteConfigService {
public:
    std::vector<std::function<void(svc::DependencyStatus)>> dependencyChecks;
    std::vector<std::function<void(svc::TaskOutcome)>> fetches;
    std::vector<double> fetchExpirations;
    std::vector<std::function<void(bool)>> activations;
    std::vector<std::map<std::string, svc::DefaultValue>> defaultsTables;
    std::map<std::string, std::string> served;  // taken over by GetValue once activated
    bool applyDefaults = true;                  // false: the defaults never reach the value layers
    bool activated = false;
    svc::FetchInfo info;

    void CheckAndFixDependenciesAsync(std::function<void(svc::DependencyStatus)> done) override {
        dependencyChecks.push_back(std::move(done));
    }
    void SetDefaultsAsync(std::map<std::string, svc::DefaultValue> defaults) override {
        defaultsTables.push_back(std::move(defaults));
    }
    void FetchAsync(double cacheExpirationSeconds, std::function<void(svc::TaskOutcome)> done) override {
        fetchExpirations.push_back(cacheExpirationSeconds);
        fetches.push_back(std::move(done));
    }
    svc::FetchInfo Info() override { return info; }
    void ActivateAsync(std::function<void(bool)> done) override {
        activations.push_back([this, done = std::move(done)](bool changed) {
            activated = true;
            done(changed);
        });
    }
    svc::ConfigValue GetValue(const std::string& key) override {
        if (activated) {
            if (auto it = served.find(key); it != served.end()) return Value(it->second, svc::ConfigValue::ValueSource::Remote);
        }
        if (applyDefaults && !defaultsTables.empty()) {
            const auto& table = defaultsTables.back();
            if (auto it = table.find(key); it != table.end())
                return Value(std::visit([](const auto& v) { return Text(v); }, it->second), svc::ConfigValue::ValueSource::Default);
        }
        return {"", std::nullopt, svc::ConfigValue::ValueSource::Static};
    }

    static svc::ConfigValue Value(const std::string& text, svc::ConfigValue::ValueSource source) {
        return {text, Number(text), source};
    }
    // The whole text as a C-locale number, as the service reads it.
    static std::optional<double> Number(const std::string& text) {
        if (text.empty()) return std::nullopt;
        errno = 0;
        char* end = nullptr;
        const double d = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size()) return std::nullopt;
        return d;
    }

private:
    static std::string Text(int64_t v) { return std::to_string(v); }
    static std::string Text(double v) { return std::to_string(v); }
    static std::string Text(const std::string& v) { return v; }
};

}  // namespace pp::testing
