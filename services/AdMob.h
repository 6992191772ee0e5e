// What the game calls on the second ad SDK (full-screen interstitial and
// rewarded ads loaded against price floors). Ads are objects held by the game;
// after Destroy() an ad fires no event and cannot show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace svc {

struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    int64_t valueMicros = 0;  // micro-units of currencyCode
    std::string currencyCode;
    Precision precision = Precision::Unknown;
};

struct AdError {
    int code = 0;
    std::string message;
    std::string ToString() const;  // "Code: 3, Message: No fill."
};
using LoadAdError = AdError;

struct AdReward {
    std::string type;
    double amount = 0;
};

struct InitializationStatus {};

struct FullScreenContentEvents {
    std::function<void(const AdValue&)> paid;
    std::function<void()> impressionRecorded;
    std::function<void()> clicked;
    std::function<void()> opened;
    std::function<void()> closed;
    std::function<void(const AdError&)> failed;
};

class IFullScreenAd {
public:
    virtual ~IFullScreenAd() = default;
    virtual bool CanShowAd() = 0;
    virtual void Destroy() = 0;
    virtual std::string ResponseInfoText() = 0;
    virtual void SetEvents(FullScreenContentEvents events) = 0;
};

class IInterstitialAd : public IFullScreenAd {
public:
    virtual void Show() = 0;
};

class IRewardedAd : public IFullScreenAd {
public:
    virtual void Show(std::function<void(const AdReward&)> onReward) = 0;
};

class IAdMob {
public:
    virtual ~IAdMob() = default;
    // Every call gets its own completion.
    virtual void Initialize(std::function<void(const InitializationStatus&)> done) = 0;
    // done(ad, nullopt) on success; done(null or an ad, error) on failure.
    virtual void LoadInterstitial(const std::string& unit,
                                  std::function<void(std::shared_ptr<IInterstitialAd>, std::optional<LoadAdError>)> done) = 0;
    virtual void LoadRewarded(const std::string& unit,
                              std::function<void(std::shared_ptr<IRewardedAd>, std::optional<LoadAdError>)> done) = 0;
};

}  // namespace svc
