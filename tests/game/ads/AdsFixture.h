// Scripted stand-ins of the two ad SDKs and a world with the "Ads" object
// (ad control, mediation, placements, remote-configuration switches), for
// the ad control and mediation tests. The test plays the SDK: it decides what
// is ready and fires the callbacks, on the main thread or on another one.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "game/ads/AdmobVsMaxMediationManager.h"
#include "game/ads/AdsControl.h"
#include "game/ads/AdsManager.h"
#include "game/ads/MREC_Controller.h"
#include "game/ads/RemoteConfig.h"
#include "game/ads/RemoteConfigController.h"
#include "game/native/NativeFull.h"
#include "services/Services.h"

namespace pp::adstest {

// Every SDK call as "Op" or "Op:unit" (banner extra: "Op:unit:key=value"), in order.
class CallLog {
public:
    // Tests fire SDK callbacks from worker threads, so a call may be logged there while the main
    // thread reads the log; each access to calls_ therefore takes the lock.
    void Add(std::string c) {
        std::lock_guard lock(m_);
        calls_.push_back(std::move(c));
    }
    // Hands out a copy made under the lock, so a caller can loop over it without holding the lock
    // and without seeing later calls.
    std::vector<std::string> calls() const {
        std::lock_guard lock(m_);
        return calls_;
    }
    // Compares whole entries, not prefixes: Count("LoadInterstitial") is 0 when the log holds
    // "LoadInterstitial:unit". To search by operation alone, walk calls() and test the prefix.
    int Count(const std::string& c) const {
        std::lock_guard lock(m_);
        int n = 0;
        for (const auto& x : calls_) n += x == c;
        return n;
    }
    void Clear() {
        std::lock_guard lock(m_);
        calls_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<std::string> calls_;
};

// Plays no ad events by itself: load and show calls are only logged, and the test then fires the
// stored listeners in the order it wants to check. The exception is the consent form, which
// completes inside its own call.
class FakeMax : public svc::IMaxSdk {
public:
    CallLog log;
    std::function<void(const svc::SdkConfiguration&)> initialized;
    svc::MaxAdListener appOpen, inter, rewarded, banner;
    // Edited by the test alone. Showing a unit does not take it out, so it stays ready for a
    // second show unless the test erases it.
    std::set<std::string> ready;  // units whose ad is ready

    void SetSdkInitializedCallback(std::function<void(const svc::SdkConfiguration&)> cb) override {
        // Kept rather than called, because InitializeSdk only logs. Until a test calls it, the
        // code under test sees an SDK that is still initialising.
        initialized = std::move(cb);
    }
    void InitializeSdk() override { log.Add("InitializeSdk"); }
    void ShowCmpForExistingUser(std::function<void(const std::optional<std::string>&)> done) override {
        log.Add("ShowCmpForExistingUser");
        // Completes synchronously with an empty optional, so code that continues in the callback
        // runs before this call returns.
        if (done) done(std::nullopt);
    }
    void SetAppOpenListener(svc::MaxAdListener l) override { appOpen = std::move(l); }
    void SetInterstitialListener(svc::MaxAdListener l) override { inter = std::move(l); }
    void SetRewardedListener(svc::MaxAdListener l) override { rewarded = std::move(l); }
    void SetBannerListener(svc::MaxAdListener l) override { banner = std::move(l); }
    void LoadAppOpenAd(const std::string& u) override { log.Add("LoadAppOpenAd:" + u); }
    bool IsAppOpenAdReady(const std::string& u) override { return ready.count(u) > 0; }
    void ShowAppOpenAd(const std::string& u) override { log.Add("ShowAppOpenAd:" + u); }
    void LoadInterstitial(const std::string& u) override { log.Add("LoadInterstitial:" + u); }
    bool IsInterstitialReady(const std::string& u) override { return ready.count(u) > 0; }
    void ShowInterstitial(const std::string& u) override { log.Add("ShowInterstitial:" + u); }
    void LoadRewardedAd(const std::string& u) override { log.Add("LoadRewardedAd:" + u); }
    bool IsRewardedAdReady(const std::string& u) override { return ready.count(u) > 0; }
    void ShowRewardedAd(const std::string& u) override { log.Add("ShowRewardedAd:" + u); }
    // The position is not part of the log entry, so a test cannot check it through the log.
    void CreateBanner(const std::string& u, svc::BannerPosition) override { log.Add("CreateBanner:" + u); }
    void SetBannerExtraParameter(const std::string& u, const std::string& k, const std::string& v) override {
        log.Add("SetBannerExtraParameter:" + u + ":" + k + "=" + v);
    }
    void ShowBanner(const std::string& u) override { log.Add("ShowBanner:" + u); }
    float GetScreenDensity() override { return 1; }

    static svc::AdInfo Info(const std::string& unit, const std::string& format, double revenue) {
        return {unit, format, revenue, "SimNet"};
    }
};

// One class implements both ad interfaces, so the single-argument-free members such as CanShowAd
// and Destroy override both bases at once, and a test handles interstitial and rewarded ads in the
// same way.
class FakeAd : public svc::IInterstitialAd, public svc::IRewardedAd {
public:
    explicit FakeAd(std::string unit) : unit(std::move(unit)) {}
    std::string unit;
    bool canShow = true;
    bool destroyed = false;
    int shows = 0;
    svc::FullScreenContentEvents events;
    std::function<void(const svc::AdReward&)> onReward;

    // An ad can be shown once: either Show clears canShow, and Destroy rules out a show even if
    // canShow is still true.
    bool CanShowAd() override { return canShow && !destroyed; }
    void Destroy() override { destroyed = true; }
    std::string ResponseInfoText() override { return "{\"unit\":\"" + unit + "\"}"; }
    void SetEvents(svc::FullScreenContentEvents e) override { events = std::move(e); }
    void Show() override { ++shows; canShow = false; }
    // Only stores the reward callback. The test calls onReward itself, on whichever thread it
    // wants, to separate showing the ad from earning the reward.
    void Show(std::function<void(const svc::AdReward&)> cb) override {
        ++shows;
        canShow = false;
        onReward = std::move(cb);
    }
};

class FakeAdMob : public svc::IAdMob {
public:
    CallLog log;
    // Holds the callback of each Initialize call, unanswered. StartAds runs them all; a test that
    // skips StartAds can leave AdMob uninitialised.
    std::vector<std::function<void(const svc::InitializationStatus&)>> inits;
    using InterDone = std::function<void(std::shared_ptr<svc::IInterstitialAd>, std::optional<svc::LoadAdError>)>;
    using RewardedDone = std::function<void(std::shared_ptr<svc::IRewardedAd>, std::optional<svc::LoadAdError>)>;
    // Load requests in order, each with its unit and pending callback. Entries stay here after
    // being answered, so the size counts requests made, not requests open.
    std::vector<std::pair<std::string, InterDone>> interLoads;
    std::vector<std::pair<std::string, RewardedDone>> rewardedLoads;

    void Initialize(std::function<void(const svc::InitializationStatus&)> done) override {
        log.Add("Initialize");
        inits.push_back(std::move(done));
    }
    void LoadInterstitial(const std::string& u, InterDone done) override {
        log.Add("LoadInterstitial:" + u);
        interLoads.emplace_back(u, std::move(done));
    }
    void LoadRewarded(const std::string& u, RewardedDone done) override {
        log.Add("LoadRewarded:" + u);
        rewardedLoads.emplace_back(u, std::move(done));
    }

    // Answers the latest interstitial / rewarded load with a fresh ad.
    std::shared_ptr<FakeAd> FillInter() {
        // Needs at least one earlier load, since back() on an empty vector is undefined. The
        // callback runs inside this call and the entry is not removed, so a second fill without a
        // new load answers the same request again.
        auto ad = std::make_shared<FakeAd>(interLoads.back().first);
        interLoads.back().second(ad, std::nullopt);
        return ad;
    }
    std::shared_ptr<FakeAd> FillRewarded() {
        auto ad = std::make_shared<FakeAd>(rewardedLoads.back().first);
        rewardedLoads.back().second(ad, std::nullopt);
        return ad;
    }
};

class RecordingAnalytics : public svc::IAnalytics {
public:
    struct Event {
        std::string name;
        std::vector<svc::Parameter> params;
    };
    std::vector<Event> events;
    // Recorded with an empty parameter list, so both overloads end up in one list in call order.
    void LogEvent(const std::string& name) override { events.push_back({name, {}}); }
    void LogEvent(const std::string& name, const std::vector<svc::Parameter>& p) override { events.push_back({name, p}); }
};

class RecordingAdjust : public svc::IAdjust {
public:
    std::vector<std::string> calls;  // "Revenue:source:value" / "Event:token:value"
    void Start(const svc::AdjustConfig&) override { calls.push_back("Start"); }
    void TrackAdRevenue(const svc::AdjustAdRevenue& r) override {
        // The currency follows the value as a last field. std::to_string writes floating values
        // with six decimals, so 0.01 becomes "0.010000" and an expected string must spell that
        // out.
        calls.push_back("Revenue:" + r.source + ":" + std::to_string(r.revenue) + ":" + r.currency);
    }
    void TrackEvent(const svc::AdjustEvent& e) override {
        calls.push_back("Event:" + e.token + ":" + std::to_string(e.revenue) + ":" + e.currency);
    }
};

// Unit ids of the mediation document used by most tests.
inline constexpr const char* kFA = "00000000000000fa";
inline constexpr const char* kRW = "00000000000000a2";
inline constexpr const char* kBN = "00000000000000b3";
inline constexpr const char* kOpen = "00000000000000c5";

// Both arguments are pasted in unquoted and must be complete JSON arrays. The default interstitial
// floors are deliberately out of order, 5, 1, 3, so a test that finds 1, 3, 5 in the mediation
// shows that they were sorted and not merely copied.
inline std::string MediationJson(const std::string& floorsFA = R"([{"Id":"fa-5","Value":5.0},{"Id":"fa-1","Value":1.0},{"Id":"fa-3","Value":3.0}])",
                                 const std::string& floorsRW = R"([{"Id":"rw-3","Value":3.0}])") {
    return std::string(R"({"IdFA":")") + kFA + R"(","IdRW":")" + kRW + R"(","IdBN":")" + kBN +
           R"(","IdMRec":"00000000000000d4","IdOpenAds":")" + kOpen + R"(","ListIDAddValueFA":)" + floorsFA +
           R"(,"ListIDAddValueRW":)" + floorsRW + R"(,"ValueAdd":0.5})";
}

class AdsTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        // isHeadless is process-wide, so the earlier value is kept and put back in TearDown.
        wasHeadless_ = eng::Application::isHeadless;
        eng::Application::isHeadless = true;
        // Each test starts with empty preferences; without this, a mediation document stored by
        // one test would be picked up as the stored copy in the next.
        eng::PrefsStore::OpenInMemory();
        eng::Application::DrainMainThreadQueue();  // nothing from an earlier test
        max = std::make_shared<FakeMax>();
        admob = std::make_shared<FakeAdMob>();
        analytics = std::make_shared<RecordingAnalytics>();
        adjust = std::make_shared<RecordingAdjust>();
        svc::Backends b;
        b.max = max;
        b.admob = admob;
        b.analytics = analytics;
        b.adjust = adjust;
        svc::Services::Install(b);
        world = std::make_unique<eng::World>();
        world->makeCurrent();
        eng::GameObject* ads = world->CreateGameObject("Ads");
        rc = ads->AddComponent<RemoteConfig>();
        rcc = ads->AddComponent<RemoteConfigController>();
        rcc->isFirebaseInitialized = true;
        manager = ads->AddComponent<AdsManager>();
        ads->AddComponent<NativeFull>();
        mediation = ads->AddComponent<AdmobVsMaxMediationManager>();
        // References between the components are set by hand here, and before the first frame, so
        // start-up code finds them filled.
        mediation->m_mrecController = ads->AddComponent<MREC_Controller>();
        control = ads->AddComponent<AdsControl>();
        control->admobVsMaxMediationManager = mediation;
        // A valid built-in document, so Init with an empty text still has something to put in
        // force. Tests of the failing cases overwrite it before calling Init.
        control->defaultData = MediationJson();
        // Lets the components go through their first frame before the test body runs.
        Frames(1);
    }
    void TearDown() override {
        // The order matters: the world goes while the services are still installed, then work left
        // on the main-thread queue is drained, and only then are the services reset. A leftover
        // action would otherwise reach into the next test.
        world.reset();
        eng::Application::DrainMainThreadQueue();
        svc::Services::Reset();
        eng::Time::setTimeScale(1);
        eng::Application::isHeadless = wasHeadless_;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Tick(kFrame);
    }
    // Rounds to the nearest frame, because 1/60 has no exact binary form and truncating could lose
    // a frame: 2.5 s gives 150 frames.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    // Init with a good text, both SDKs initialised, the three MAX loads requested.
    void StartAds(const std::string& data = MediationJson(), svc::ConsentGeography geo = svc::ConsentGeography::Other) {
        control->Init(data);
        // Init must have registered this callback before it can be called. A failed ASSERT leaves
        // only this helper, not the calling test, which carries on.
        ASSERT_TRUE(max->initialized);
        max->initialized({geo});
        for (auto& done : admob->inits) done({});
        // The SDK callbacks may only queue work for the main thread; this frame carries it out, so
        // the load requests are in the log when StartAds returns.
        Frames(1);
    }

    // The MAX interstitial / rewarded reports a loaded ad with `revenue`; handled at the next frame.
    void MaxInterLoaded(double revenue) {
        // Marked ready before the callback fires, so a handler that asks whether the ad is ready
        // gets the matching answer.
        max->ready.insert(kFA);
        max->inter.loaded(kFA, FakeMax::Info(kFA, "INTER", revenue));
        Frames(1);
    }
    void MaxRewardedLoaded(double revenue) {
        max->ready.insert(kRW);
        max->rewarded.loaded(kRW, FakeMax::Info(kRW, "REWARDED", revenue));
        Frames(1);
    }

    // Shared with the installed services, so the test can read the logs and fire callbacks on the
    // very objects the code under test uses.
    std::shared_ptr<FakeMax> max;
    std::shared_ptr<FakeAdMob> admob;
    std::shared_ptr<RecordingAnalytics> analytics;
    std::shared_ptr<RecordingAdjust> adjust;
    std::unique_ptr<eng::World> world;
    // These pointers are owned by the world and dangle once TearDown has reset it.
    RemoteConfig* rc = nullptr;
    RemoteConfigController* rcc = nullptr;
    AdsManager* manager = nullptr;
    AdmobVsMaxMediationManager* mediation = nullptr;
    AdsControl* control = nullptr;

private:
    bool wasHeadless_ = false;
};

}  // namespace pp::adstest
