// Attribution stand-in: Start (app token masked to its last 2 characters),
// ad revenue and revenue events into attribution.jsonl. Calls before Start
// are recorded with "dropped": true, as the real service ignores them.
#pragma once

#include <string>
#include <vector>

#include "services/Attribution.h"

namespace svc::sim {

class SimHub;

class SimAdjust final : public IAdjust {
public:
    explicit SimAdjust(SimHub& hub) : hub_(hub) {}
    void Start(const AdjustConfig& config) override;
    void TrackAdRevenue(const AdjustAdRevenue& revenue) override;
    void TrackEvent(const AdjustEvent& event) override;

    bool started() const { return started_; }
    // "****" and the last 2 characters (all masked when shorter than 3).
    static std::string Mask(const std::string& token);

private:
    SimHub& hub_;
    bool started_ = false;
};

}  // namespace svc::sim
