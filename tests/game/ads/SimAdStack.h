// The real ad stack (AdsControl, its mediation, the MREC entry point) on a
// test's "Ads" object, over the simulated ad services: the game's rewarded
// and interstitial requests reach the MAX stand-in, and the test watches a
// rewarded video to its reward or closes it early, as a player would.
//
//   adsGo->AddComponent<AdsManager>();
//   SimAdStack stack(w, *adsGo);     // before the object wakes
//   ... wake ...
//   stack.Open(w);                   // the mediation document read, ads loaded
//   game asks for a rewarded video;  stack.Watch(w) or stack.CloseEarly(w)
//
// The scenario keeps things quick and quiet: the SDK starts in 10 ms, every
// ad fills after 50 ms, a rewarded ad grants its reward after 0.2 s, the
// second ad SDK never starts (only MAX serves), and a full-screen ad does not
// send the app to the background.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/ads/AdmobVsMaxMediationManager.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdsManager.h"
#include "game/ads/MREC_Controller.h"
#include "services/sim/SimHub.h"
#include "services/sim/SimMax.h"
#include "tests/services/SimTestSupport.h"

namespace pp::adstest {

class SimAdStack {
public:
    static constexpr const char* kScenario = R"({
      "lifecycle": {"fullscreen_backgrounds_app": false},
      "max": {"init": {"latency_ms": 10},
              "defaults": {"load_latency_ms": 50, "reward": {"when": "after_ms:200"}}},
      "admob": {"init": {"outcome": "never"}}
    })";
    static constexpr const char* kMediation =
        R"({"IdFA":"0000000000000001","IdRW":"0000000000000002","IdBN":"0000000000000003",)"
        R"("IdMRec":"0000000000000004","IdOpenAds":"0000000000000005"})";

    SimAdStack(eng::World& w, eng::GameObject& adsObject) : hub_(simtest::MakeScenario(kScenario), "") {
        AdsManager::ResetStack();
        hub_.Attach(w);
        mrec = adsObject.AddComponent<MREC_Controller>();
        mediation = adsObject.AddComponent<AdmobVsMaxMediationManager>();
        mediation->m_mrecController = mrec;
        control = adsObject.AddComponent<AdsControl>();
        control->admobVsMaxMediationManager = mediation;
    }
    ~SimAdStack() { hub_.Detach(); }
    SimAdStack(const SimAdStack&) = delete;
    SimAdStack& operator=(const SimAdStack&) = delete;

    // Reads the mediation document (as remote configuration would hand it
    // on) and lets the stand-in fill every format.
    void Open(eng::World& w) {
        control->Init(kMediation);
        simtest::Advance(w, 0.2);
        ASSERT_TRUE(control->isOpen());
        ASSERT_TRUE(mediation->CheckRewardReady()) << "the rewarded ad has not loaded";
    }

    bool adShowing() { return hub_.max().fullscreenShowing(); }

    // The rewarded video on screen is watched to its reward (the game's reward
    // runs then, while the ad still holds the game clock) and closed; one
    // frame later the close is handled and the clock runs again. False when
    // no ad was up.
    bool Watch(eng::World& w) {
        simtest::Advance(w, 0.1);
        if (!adShowing()) return false;
        simtest::Advance(w, 0.25);
        const bool closed = hub_.max().CloseFullscreen(true);
        w.Tick(simtest::kStep);
        return closed;
    }
    // The ad on screen is closed before its reward.
    bool CloseEarly(eng::World& w) {
        simtest::Advance(w, 0.05);
        const bool closed = hub_.max().CloseFullscreen(false);
        simtest::Advance(w, 0.2);
        return closed;
    }

    svc::sim::SimHub& hub() { return hub_; }

    MREC_Controller* mrec = nullptr;
    AdmobVsMaxMediationManager* mediation = nullptr;
    AdsControl* control = nullptr;

private:
    svc::sim::SimHub hub_;
};

}  // namespace pp::adstest
