// What the game calls on the first ad SDK (the mediation SDK with app-open,
// interstitial, rewarded and banner formats), and the callbacks it registers.
// Callbacks may arrive on any thread: the game marshals them to the main
// thread (see CallbackGate), except the reward flag, which is an atomic.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

enum class MaxErrorCode {
    NoFill, NetworkError, NetworkTimeout, NoNetwork, AdLoadFailed, FullscreenAdAlreadyShowing, FullscreenAdNotReady,
    Unspecified
};
std::string_view Name(MaxErrorCode code);
// nullopt for an unknown name.
std::optional<MaxErrorCode> MaxErrorCodeFromName(std::string_view name);

enum class ConsentGeography { Unknown, Gdpr, Other };

struct SdkConfiguration {
    ConsentGeography consentFlowUserGeography = ConsentGeography::Unknown;
};

struct AdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "APPOPEN", "INTER", "REWARDED", "BANNER"
    double revenue = 0;    // USD; may be non-finite from a misbehaving network
    std::string networkName;
};

struct ErrorInfo {
    MaxErrorCode code = MaxErrorCode::Unspecified;
    std::string message;
};

struct Reward {
    std::string label;
    int amount = 0;
};

enum class BannerPosition { BottomCenter };

// One listener per format; an empty function is a callback not registered.
struct MaxAdListener {
    std::function<void(const std::string& unit, const AdInfo&)> loaded;
    std::function<void(const std::string& unit, const ErrorInfo&)> loadFailed;
    std::function<void(const std::string& unit, const AdInfo&)> displayed;
    std::function<void(const std::string& unit, const ErrorInfo&, const AdInfo&)> displayFailed;
    std::function<void(const std::string& unit, const AdInfo&)> hidden;
    std::function<void(const std::string& unit, const AdInfo&)> clicked;
    std::function<void(const std::string& unit, const AdInfo&)> revenuePaid;
    std::function<void(const std::string& unit, const Reward&, const AdInfo&)> receivedReward;
};

class IMaxSdk {
public:
    virtual ~IMaxSdk() = default;

    virtual void SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)> cb) = 0;
    virtual void InitializeSdk() = 0;
    // The consent dialog for a user in a consent region; error nullopt on success.
    virtual void ShowCmpForExistingUser(std::function<void(const std::optional<std::string>& error)> done) = 0;

    virtual void SetAppOpenListener(MaxAdListener l) = 0;
    virtual void SetInterstitialListener(MaxAdListener l) = 0;
    virtual void SetRewardedListener(MaxAdListener l) = 0;
    virtual void SetBannerListener(MaxAdListener l) = 0;

    virtual void LoadAppOpenAd(const std::string& unit) = 0;
    virtual bool IsAppOpenAdReady(const std::string& unit) = 0;
    virtual void ShowAppOpenAd(const std::string& unit) = 0;

    virtual void LoadInterstitial(const std::string& unit) = 0;
    virtual bool IsInterstitialReady(const std::string& unit) = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;

    virtual void LoadRewardedAd(const std::string& unit) = 0;
    virtual bool IsRewardedAdReady(const std::string& unit) = 0;
    virtual void ShowRewardedAd(const std::string& unit) = 0;

    virtual void CreateBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) = 0;
    virtual void ShowBanner(const std::string& unit) = 0;

    virtual float GetScreenDensity() = 0;
};

}  // namespace svc
