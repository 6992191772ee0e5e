// What the game sends to the attribution service: start, ad revenue and
// revenue events.
#pragma once

#include <string>

namespace svc {

struct AdjustConfig {
    std::string appToken;     // secret-ish: never logged in the clear
    std::string environment;  // "sandbox" or "production"
};

struct AdjustAdRevenue {
    std::string source;
    double revenue = 0;
    std::string currency;
    void SetRevenue(double r, std::string c) { revenue = r; currency = std::move(c); }
};

struct AdjustEvent {
    std::string token;
    double revenue = 0;
    std::string currency;
    void SetRevenue(double r, std::string c) { revenue = r; currency = std::move(c); }
};

class IAdjust {
public:
    virtual ~IAdjust() = default;
    virtual void Start(const AdjustConfig& config) = 0;
    virtual void TrackAdRevenue(const AdjustAdRevenue& revenue) = 0;
    virtual void TrackEvent(const AdjustEvent& event) = 0;
};

}  // namespace svc
