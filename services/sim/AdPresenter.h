// How the simulated ad SDKs show their test ads. The window's overlay
// (TestAdOverlay) implements it; unit tests use a recording presenter.
#pragma once

#include <functional>
#include <string>

namespace svc::sim {

struct AdView {
    std::string source;   // "MAX" or "AdMob"
    std::string format;   // "Interstitial", "Rewarded", "App open", "Banner"
    std::string unit;
    std::string network;
    double revenue = 0;   // as reported to the game (may be non-finite in fault scenarios)
    float closeButtonAfterSeconds = 0;  // real seconds until the close button works
    float rewardAfterSeconds = -1;      // rewarded: real seconds of watching until the reward; < 0: none
};

class AdPresenter {
public:
    virtual ~AdPresenter() = default;
    // A full-screen test ad; onClose(watched) once when the player (or a script) closes it.
    // watched: the reward time was reached. Returns an id for the calls below.
    virtual int ShowFullscreen(const AdView& view, std::function<void(bool watched)> onClose) = 0;
    virtual void SetRewardProgress(int id, float secondsLeft) = 0;
    virtual void MarkRewardEarned(int id) = 0;
    // Closes it without calling onClose (the SDK closed it on its own).
    virtual void Close(int id) = 0;
    virtual bool fullscreenShown() const = 0;

    // The banner strip at the bottom; onClick when tapped. An empty view hides it.
    virtual void ShowBanner(const AdView& view, std::function<void()> onClick) = 0;
    virtual void HideBanner() = 0;
    // Height of the banner strip in logical pixels (0: none shown).
    virtual float bannerHeight() const = 0;

    // The simulated consent dialog; onAnswer(accepted) once.
    virtual void ShowConsent(std::function<void(bool accepted)> onAnswer) = 0;
};

}  // namespace svc::sim
