// The visible test ads of the simulated ad SDKs: a root object "TestAds" with
// an overlay canvas (sortingOrder 32000) built in code, above everything the
// game draws.
//
//  - Full-screen ads: an opaque panel over the whole screen (MAX interstitial
//    orange, MAX rewarded purple, MAX app open green, AdMob blue) saying
//    "TEST AD", source · format, the unit, network · revenue, and a round
//    close button top right ("TestAds/Fullscreen/Close") that shows the
//    seconds until it works, then "X". Rewarded ads count down on real time
//    ("Reward in 5 s") and then say "REWARD EARNED ✓"; the panel says that
//    closing earlier loses the reward. Ads shown while one is up stack: the
//    newest is drawn, the one beneath comes back when it closes.
//  - The banner: a grey strip across the bottom, "TEST BANNER · MAX · <unit>".
//  - The consent dialog: "Simulated consent (GDPR region)" with Accept and
//    Reject ("TestAds/Consent/Panel/Accept", ".../Reject"), over everything.
//
// Touches: the overlay holds an input capture for its whole life. While a
// full-screen ad or the consent dialog is up it takes every event (and
// cancels the fingers the game held when the first of them came up); the
// banner takes only fingers that go down inside its strip. Buttons act on
// release over the button the finger went down on; back/Esc closes a
// full-screen ad once its close button works and is otherwise swallowed.
// Scripted taps reach the buttons like a finger, through the UI target
// resolver of their paths. The overlay reports what covers the game to the
// touch scripts (TouchScript::AddCoverProbe), so a script that closes covers
// (--autoplay) taps the X once it works (a rewarded ad's once its reward is
// earned) or the consent dialog's Reject. Reactions (onClose, onAnswer, onClick) run in the
// next frame's Input phase, never inside the event call, so they are stamped
// with the frame that sees them. Nothing of the overlay is a raycast target:
// the game's UI never hits it.
//
// Main thread only. The overlay adds a frame hook to the world and must be
// destroyed before that world.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "services/sim/AdPresenter.h"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace svc::sim {

class TestAdOverlay : public AdPresenter {
public:
    // Banner height when none is set: 50 dp at the logical screen's density
    // (400 dpi / 160 = 2.5 px per dp).
    static constexpr float kDefaultBannerHeight = 125;
    static constexpr int kSortingOrder = 32000;

    explicit TestAdOverlay(eng::World& world);
    ~TestAdOverlay() override;
    TestAdOverlay(const TestAdOverlay&) = delete;
    TestAdOverlay& operator=(const TestAdOverlay&) = delete;

    int ShowFullscreen(const AdView& view, std::function<void(bool watched)> onClose) override;
    // Re-times the countdown: the reward comes `secondsLeft` real seconds from now.
    void SetRewardProgress(int id, float secondsLeft) override;
    void MarkRewardEarned(int id) override;
    void Close(int id) override;
    bool fullscreenShown() const override;

    void ShowBanner(const AdView& view, std::function<void()> onClick) override;
    void HideBanner() override;
    float bannerHeight() const override;
    // Height of the strip in logical pixels (height_dp × density); applies to
    // the shown banner at once. Values <= 0 or not finite restore the default.
    void SetBannerHeight(float logicalPixels);

    void ShowConsent(std::function<void(bool accepted)> onAnswer) override;
    bool consentShown() const;

    // The "TestAds" root (null once the world destroyed it).
    eng::GameObject* root() const;
    // Texts as drawn now, for tests and tools: the top full-screen ad's
    // title, kind, unit, revenue, reward and close-button label.
    struct Texts {
        std::string title, kind, unit, revenue, reward, rewardNote, close, banner;
    };
    Texts texts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace svc::sim
