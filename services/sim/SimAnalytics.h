// Analytics stand-in: every event with its typed parameters in order, into
// analytics.jsonl. Names and values are checked as the real service would;
// a fault adds a warning to the record, nothing is dropped.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/Analytics.h"

namespace svc::sim {

class SimHub;

class SimAnalytics final : public IAnalytics {
public:
    explicit SimAnalytics(SimHub& hub) : hub_(hub) {}
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;

    // The warnings an event would get.
    static std::vector<std::string> Check(const std::string& name, const std::vector<Parameter>& parameters);

private:
    SimHub& hub_;
};

}  // namespace svc::sim
