/*
 * Holds the one set of backends that the Services accessors hand out, and maps two service enums
 * to and from their text names. The set starts as do-nothing backends built on first use, so a
 * caller gets a usable object even before Install(). Install() and Reset() replace all six
 * members, and a reference taken from an accessor earlier stays valid only while something still
 * owns that backend. No lock guards the set, so it relies on its users staying on one thread.
 */
#include "services/Services.h"

#include <array>

namespace svc {

namespace {

// Drops the callbacks it is given, so code waiting for initialization, consent or a load gets no
// answer. The ready queries say false, which stops callers that ask first from going on to show an
// ad.
class NullMax final : public IMaxSdk {
public:
    void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)>) override {}
    void InitializeSdk() override {}
    void ShowCmpForExistingUser(std::function<void(const std::optional<std::string>&)>) override {}
    void SetAppOpenListener(MaxAdListener) override {}
    void SetInterstitialListener(MaxAdListener) override {}
    void SetRewardedListener(MaxAdListener) override {}
    void SetBannerListener(MaxAdListener) override {}
    void LoadAppOpenAd(const std::string&) override {}
    bool IsAppOpenAdReady(const std::string&) override { return false; }
    void ShowAppOpenAd(const std::string&) override {}
    void LoadInterstitial(const std::string&) override {}
    bool IsInterstitialReady(const std::string&) override { return false; }
    void ShowInterstitial(const std::string&) override {}
    void LoadRewardedAd(const std::string&) override {}
    bool IsRewardedAdReady(const std::string&) override { return false; }
    void ShowRewardedAd(const std::string&) override {}
    void CreateBanner(const std::string&, BannerPosition) override {}
    void SetBannerExtraParameter(const std::string&, const std::string&, const std::string&) override {}
    void ShowBanner(const std::string&) override {}
    // 1 rather than 0: sizes scaled by the density stay as they are, and a division by it is
    // defined.
    float GetScreenDensity() override { return 1; }
};

class NullAdMob final : public IAdMob {
public:
    void Initialize(std::function<void(const InitializationStatus&)>) override {}
    void LoadInterstitial(const std::string&,
                          std::function<void(std::shared_ptr<IInterstitialAd>, std::optional<LoadAdError>)>) override {}
    void LoadRewarded(const std::string&,
                      std::function<void(std::shared_ptr<IRewardedAd>, std::optional<LoadAdError>)>) override {}
};

class NullRemoteConfig final : public IRemoteConfigService {
public:
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)>) override {}
    void SetDefaultsAsync(std::map<std::string, DefaultValue>) override {}
    void FetchAsync(double, std::function<void(TaskOutcome)>) override {}
    FetchInfo Info() override { return {}; }
    void ActivateAsync(std::function<void(bool)>) override {}
    ConfigValue GetValue(const std::string&) override { return {}; }
};

class NullAnalytics final : public IAnalytics {
public:
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const std::vector<Parameter>&) override {}
};

class NullAdjust final : public IAdjust {
public:
    void Start(const AdjustConfig&) override {}
    void TrackAdRevenue(const AdjustAdRevenue&) override {}
    void TrackEvent(const AdjustEvent&) override {}
};

class NullNotifications final : public INotifications {
public:
    void RegisterNotificationChannel(const NotificationChannel&) override {}
    void CancelAllNotifications() override {}
    // The interface's value for a refused notification, so a caller does not take it for a
    // scheduled id.
    int SendNotification(const Notification&, const std::string&) override { return -1; }
};

Backends NullBackends() {
    // The initializer is positional: the pointers must follow the member order of Backends.
    return {std::make_shared<NullMax>(),       std::make_shared<NullAdMob>(),  std::make_shared<NullRemoteConfig>(),
            std::make_shared<NullAnalytics>(), std::make_shared<NullAdjust>(), std::make_shared<NullNotifications>()};
}

// Installed on the main thread before the services are used; read on the main thread.
Backends& Current() {
    // Built at the first call, so it is ready even when code running during static initialization
    // asks for a service.
    static Backends b = NullBackends();
    return b;
}

template <class T>
void Fill(std::shared_ptr<T>& dst, std::shared_ptr<T> src, std::shared_ptr<T> fallback) {
    // The old backend loses this owner here, and is destroyed if it had no other.
    dst = src ? std::move(src) : std::move(fallback);
}

}  // namespace

IMaxSdk& Services::max() { return *Current().max; }
IAdMob& Services::admob() { return *Current().admob; }
IRemoteConfigService& Services::remoteConfig() { return *Current().remoteConfig; }
IAnalytics& Services::analytics() { return *Current().analytics; }
IAdjust& Services::adjust() { return *Current().adjust; }
INotifications& Services::notifications() { return *Current().notifications; }

void Services::Install(Backends b) {
    // A fresh null set for each call: installing only max after a full set puts null backends in
    // the other five places instead of keeping the earlier ones.
    Backends n = NullBackends();
    Backends& c = Current();
    Fill(c.max, std::move(b.max), std::move(n.max));
    Fill(c.admob, std::move(b.admob), std::move(n.admob));
    Fill(c.remoteConfig, std::move(b.remoteConfig), std::move(n.remoteConfig));
    Fill(c.analytics, std::move(b.analytics), std::move(n.analytics));
    Fill(c.adjust, std::move(b.adjust), std::move(n.adjust));
    Fill(c.notifications, std::move(b.notifications), std::move(n.notifications));
}

void Services::Reset() { Current() = NullBackends(); }

namespace {
// Both tables list their names in enum order, since the index is the enum value: NoFill is 0 and
// Unspecified is 7. Reordering one side alone would give wrong names without an error.
constexpr std::array<std::string_view, 8> kMaxErrorNames = {
    "NoFill", "NetworkError", "NetworkTimeout", "NoNetwork", "AdLoadFailed", "FullscreenAdAlreadyShowing",
    "FullscreenAdNotReady", "Unspecified"};
constexpr std::array<std::string_view, 8> kDependencyNames = {
    "Available", "UnavailableDisabled", "UnavailableInvalid", "UnavailableMissing", "UnavailablePermission",
    "UnavailableUpdaterequired", "UnavailableUpdating", "UnavailableOther"};
}  // namespace

std::string_view Name(MaxErrorCode code) {
    const auto i = static_cast<size_t>(code);
    // The cast to an unsigned type turns a negative value into a huge one, so this single
    // comparison guards both ends of the table.
    return i < kMaxErrorNames.size() ? kMaxErrorNames[i] : "Unspecified";
}

// The match is exact and case counts: "NoFill" gives a code, "nofill" gives nullopt.
std::optional<MaxErrorCode> MaxErrorCodeFromName(std::string_view name) {
    for (size_t i = 0; i < kMaxErrorNames.size(); ++i)
        if (kMaxErrorNames[i] == name) return static_cast<MaxErrorCode>(i);
    return std::nullopt;
}

std::string_view Name(DependencyStatus s) {
    const auto i = static_cast<size_t>(s);
    return i < kDependencyNames.size() ? kDependencyNames[i] : "UnavailableOther";
}

std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name) {
    for (size_t i = 0; i < kDependencyNames.size(); ++i)
        if (kDependencyNames[i] == name) return static_cast<DependencyStatus>(i);
    return std::nullopt;
}

std::string AdError::ToString() const { return "Code: " + std::to_string(code) + ", Message: " + message; }

}  // namespace svc
