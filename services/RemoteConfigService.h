// What the game calls on the remote configuration service: dependency check,
// defaults, fetch, fetch info, activation and value reads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/DateTime.h"

namespace svc {

// The order is tied to kDependencyNames in Services.cpp: Name() indexes that table by the enum
// value and DependencyStatusFromName() casts the index back. A status added here needs its text at
// the same place there.
enum class DependencyStatus {
    Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing, UnavailablePermission,
    UnavailableUpdaterequired, UnavailableUpdating, UnavailableOther
};
std::string_view Name(DependencyStatus s);
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name);

enum class TaskOutcome { Completed, Faulted, Cancelled };

// Made with no arguments it reads as Pending with reason Invalid. The null backend answers this on
// each call, so code that polls for Success must cope with a Pending that does not change.
struct FetchInfo {
    enum class LastFetchStatus { Success, Failure, Pending };
    enum class FetchFailureReason { Invalid, Throttled, Error };
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    FetchFailureReason lastFetchFailureReason = FetchFailureReason::Invalid;
    eng::LocalDateTime throttledEndTime;
    eng::LocalDateTime fetchTime;
};

using DefaultValue = std::variant<int64_t, double, std::string>;

// Made with no arguments it holds an empty text, no number and source Static; the null backend
// answers each key this way, so a reader needs a fallback of its own.
struct ConfigValue {
    enum class ValueSource { Static, Default, Remote };
    std::string StringValue;
    std::optional<double> DoubleValue;  // the whole text read as a number; nullopt when it is not one
    ValueSource source = ValueSource::Static;
};

class IRemoteConfigService {
public:
    virtual ~IRemoteConfigService() = default;
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void SetDefaultsAsync(std::map<std::string, DefaultValue> defaults) = 0;
    virtual void FetchAsync(double cacheExpirationSeconds, std::function<void(TaskOutcome)> done) = 0;
    virtual FetchInfo Info() = 0;
    virtual void ActivateAsync(std::function<void(bool changed)> done) = 0;
    virtual ConfigValue GetValue(const std::string& key) = 0;
};

}  // namespace svc
