// What the game sends to the analytics service: named events with typed
// parameters, in order.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace svc {

struct Parameter {
    std::string name;
    // Holds one of the three types at a time; a default-made Parameter holds an empty string, the
    // first alternative.
    std::variant<std::string, int64_t, double> value;
};

// Being inline, these constants can sit in a header that several sources include and still have
// one definition each.
inline constexpr const char* kEventAdImpression = "ad_impression";
inline constexpr const char* kEventScreenView = "screen_view";
inline constexpr const char* kParamAdPlatform = "ad_platform";
inline constexpr const char* kParamAdUnitName = "ad_unit_name";
inline constexpr const char* kParamAdFormat = "ad_format";
inline constexpr const char* kParamValue = "value";
inline constexpr const char* kParamCurrency = "currency";
inline constexpr const char* kParamAdSource = "ad_source";
inline constexpr const char* kParamScreenName = "screen_name";
inline constexpr const char* kParamScreenClass = "screen_class";

class IAnalytics {
public:
    // Lets an implementation be destroyed through an IAnalytics pointer.
    virtual ~IAnalytics() = default;
    virtual void LogEvent(const std::string& name) = 0;
    // Both overloads are pure, so a class that overrides only one stays abstract.
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
};

}  // namespace svc
