// The visible test ads: what a touch does with each view up (and what the
// game, its UI and eng::Input still see), held fingers cancelled when a
// full-screen ad comes up, scripted taps on the close button, the close delay
// and back key, the rewarded countdown, SDK closes and stacked ads; then the
// pixels on the offscreen context (panel colours, the X, the banner strip)
// over a small stage scene. With PP_AD_SCREENSHOTS=<dir> the drawing test
// also writes ads-*.png there (docs/screens/ holds the current set).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/TouchScript.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "services/sim/TestAdOverlay.h"
#include "support/GlTestContext.h"
#include "support/ScriptSteps.h"
#include "support/WorldFixture.h"

using namespace eng;
using svc::sim::AdView;
using svc::sim::TestAdOverlay;

namespace {

constexpr double kFrame = testkit::kFrameSeconds;
const Vec2 kCentre{540, 960};
const Vec2 kCloseCentre{960, 1800};  // 160 px circle, 40 px from the top-right corner
const Vec2 kInStrip{540, 60};        // the default banner is 125 px high

// The last two values are the delay of the close button and the seconds until the reward; -1
// stands for an ad without a reward, which shows no reward text.
AdView Interstitial() { return {"MAX", "Interstitial", "0000000000000001", "SimNet", 0.002, 0, -1}; }
AdView Rewarded(float rewardAfter = 5) { return {"MAX", "Rewarded", "0000000000000002", "SimNet", 0.0125, 0, rewardAfter}; }
AdView BannerView() { return {"MAX", "Banner", "0000000000000003", "SimNet", 0.001, 0, -1}; }

// What the game sees: raw touches in Update, and clicks on a full-screen UI button.
class GameEye : public MonoBehaviour {
    ENG_CLASS(GameEye, MonoBehaviour)
public:
    std::vector<std::string> seen;
    bool back = false;
    void Update() override {
        for (const Touch& t : Input::touches()) {
            // Indexed by the numeric value of the phase, so the order has to match the enum.
            const char* names[] = {"began", "moved", "still", "ended", "canceled"};
            seen.push_back(names[int(t.phase)]);
        }
        // Keeps a press once it was seen, so a test can look for it several ticks later.
        back = back || Input::backPressed();
    }
};

}  // namespace

ENG_REFLECT(GameEye) {}

namespace {

// A world with the game's eye, a game button over the whole screen and the overlay.
struct Stage {
    World world;
    GameEye* eye = nullptr;
    std::unique_ptr<TestAdOverlay> overlay;
    std::vector<std::string> log;  // reactions: overlay callbacks and game clicks

    Stage() {
        InputSystem::instance().Reset();
        world.makeCurrent();
        eye = world.CreateGameObject("Eye")->AddComponent<GameEye>();
        GameObject* canvas = world.CreateGameObject("GameCanvas", nullptr, &RectTransform::StaticType());
        canvas->AddComponent<Canvas>();
        GameObject* b = world.CreateGameObject("Everywhere", &canvas->transform(), &RectTransform::StaticType());
        static_cast<RectTransform&>(b->transform()).setSizeDelta({1080, 1920});
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([this] { log.push_back("game click"); });
        overlay = std::make_unique<TestAdOverlay>(world);
        Ticks(1);
    }
    ~Stage() {
        overlay.reset();
        InputSystem::instance().Reset();
    }
    void Ticks(int n) {
        testkit::StepFrames(world, n);
    }
    void Tap(Vec2 p) {
        InputSystem::instance().FingerDown(0, p);
        Ticks(1);
        InputSystem::instance().FingerUp(0, p);
        Ticks(2);
    }
    int ShowAd(const AdView& v) {
        return overlay->ShowFullscreen(v, [this](bool watched) { log.push_back(watched ? "closed watched" : "closed"); });
    }
    void ShowBanner() {
        overlay->ShowBanner(BannerView(), [this] { log.push_back("banner click"); });
    }
    void ShowConsent() {
        overlay->ShowConsent([this](bool yes) { log.push_back(yes ? "accept" : "reject"); });
    }
};

class TestAdOverlayTest : public ::testing::Test {
protected:
    std::unique_ptr<Stage> s = std::make_unique<Stage>();
};

TEST_F(TestAdOverlayTest, WhatATapReachesWithEachViewUp) {
    struct Case {
        const char* name;
        bool ad, banner, consent;
        Vec2 at;
        std::vector<std::string> reactions;
        bool gameSees;
    };
    // From the top the layers are consent, full-screen ad, banner and game. Consent and the
    // full-screen ad take touches anywhere on the screen, even where they do not react; the banner
    // takes those on its strip and lets the rest through.
    const Case cases[] = {
        {"nothing up", false, false, false, kCentre, {"game click"}, true},
        {"ad up, tap the panel", true, false, false, kCentre, {}, false},
        {"ad up, tap the X", true, false, false, kCloseCentre, {"closed"}, false},
        {"banner up, tap the strip", false, true, false, kInStrip, {"banner click"}, false},
        {"banner up, tap above it", false, true, false, kCentre, {"game click"}, true},
        {"ad over the banner, tap the strip", true, true, false, kInStrip, {}, false},
        {"consent up, tap Accept", false, false, true, {740, 655}, {"accept"}, false},
        {"consent up, tap Reject", false, false, true, {340, 655}, {"reject"}, false},
        {"consent up, tap outside", false, false, true, {540, 1700}, {}, false},
        {"consent over an ad, tap the X", true, false, true, kCloseCentre, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old stage has to go first. In a plain assignment the new Stage would be built before
        // the old one is destroyed, and the old destructor would then reset the input system under
        // the new one.
        s.reset();
        s = std::make_unique<Stage>();
        if (c.ad) s->ShowAd(Interstitial());
        // Shown after the ad, yet the ad stays on top: in the case with both, a tap on the strip
        // gives no banner click.
        if (c.banner) s->ShowBanner();
        if (c.consent) s->ShowConsent();
        s->Ticks(1);
        s->eye->seen.clear();
        s->Tap(c.at);
        EXPECT_EQ(s->log, c.reactions);
        // Raw touches are checked apart from the log, because a touch could reach the game's
        // Update without clicking anything.
        EXPECT_EQ(!s->eye->seen.empty(), c.gameSees);
    }
}

TEST_F(TestAdOverlayTest, AFingerHeldWhenAnAdComesUpEndsCanceledAndItsReleaseIsTaken) {
    auto& in = InputSystem::instance();
    in.FingerDown(0, {300, 300});
    s->Ticks(2);
    s->ShowBanner();  // the banner alone cancels nothing
    s->Ticks(1);
    s->ShowAd(Interstitial());
    s->Ticks(1);
    in.FingerMove(0, {310, 300});
    in.FingerUp(0, {310, 300});
    s->Ticks(3);
    // The first two ticks give began and still, the tick with the banner another still, and the
    // tick with the ad canceled. The later move and release leave no trace, so the game does not
    // see an ended after the cancel.
    EXPECT_EQ(s->eye->seen, (std::vector<std::string>{"began", "still", "still", "canceled"}));
    EXPECT_TRUE(s->log.empty());
}

TEST_F(TestAdOverlayTest, AScriptedTapOnTheCloseButtonClosesTheAd) {
    s->ShowAd(Interstitial());
    auto script = testkit::steps::Parse(testkit::steps::Script({testkit::steps::Tap("TestAds/Fullscreen/Close")}));
    ASSERT_TRUE(script);
    for (int i = 0; i < 10; ++i) {
        script->Update(s->world, kFrame);
        s->world.Tick(kFrame);
    }
    EXPECT_EQ(script->error(), "");
    EXPECT_EQ(s->log, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(s->overlay->fullscreenShown());
    EXPECT_FALSE(s->world.FindByPath("TestAds/Fullscreen")->activeSelf());
    EXPECT_TRUE(s->eye->seen.empty());
}

// A script that closes covers (as --autoplay plays): an ad or the consent
// dialog that comes up in the middle of a drag cancels the drag's finger; the
// script taps the close control once it works (a rewarded ad once its reward
// is earned, the consent dialog's Reject), then plays the whole drag again.
TEST_F(TestAdOverlayTest, AScriptThatClosesCoversClosesWhatComesUpMidDragAndDragsAgain) {
    AdView slowX = Interstitial();
    slowX.closeButtonAfterSeconds = 0.5f;
    struct Case {
        const char* name;
        std::function<void(Stage&)> show;
        std::vector<std::string> reactions;
        int taps;
        int notBefore;  // frames after the show before the last reaction can come
    };
    const Case cases[] = {
        {"interstitial, X after 0.5 s", [&](Stage& st) { st.ShowAd(slowX); }, {"closed"}, 1, 30},
        {"rewarded, reward after 1 s", [](Stage& st) { st.ShowAd(Rewarded(1)); }, {"closed watched"}, 1, 60},
        {"consent dialog", [](Stage& st) { st.ShowConsent(); }, {"reject"}, 1, 1},
        {"two ads stacked", [](Stage& st) { st.ShowAd(Interstitial()); st.ShowAd(Rewarded(-1)); }, {"closed", "closed"}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.reset();
        s = std::make_unique<Stage>();
        std::string error;
        auto script = TouchScript::Parse(R"({"steps": [{"do": "drag", "from": [-3, 0], "to": [3, 0], "seconds": 1}]})",
                                         "drag.json", error);
        ASSERT_TRUE(script) << error;
        script->SetClosesCovers(true);
        int shownAt = -1, doneAt = -1;
        for (int f = 0; f < 600 && (!script->finished() || s->overlay->fullscreenShown()); ++f) {
            if (f == 20) {
                c.show(*s);
                shownAt = f;
            }
            script->Update(s->world, kFrame);
            s->world.Tick(kFrame);
            if (doneAt < 0 && s->log.size() == c.reactions.size()) doneAt = f;
        }
        EXPECT_EQ(script->error(), "");
        EXPECT_TRUE(script->finished());
        EXPECT_EQ(s->log, c.reactions);
        EXPECT_EQ(script->coverTaps(), c.taps);
        EXPECT_GE(doneAt - shownAt, c.notBefore);
        EXPECT_FALSE(s->overlay->fullscreenShown());
        EXPECT_FALSE(s->overlay->consentShown());
        // The game saw the first drag cancelled, then the whole drag from its start to its end.
        const auto& seen = s->eye->seen;
        ASSERT_EQ(std::count(seen.begin(), seen.end(), "canceled"), 1);
        const auto cut = std::find(seen.begin(), seen.end(), "canceled");
        ASSERT_EQ(std::count(cut, seen.end(), "began"), 1);
        EXPECT_EQ(*std::find(cut, seen.end(), "began"), "began");
        EXPECT_GE(std::count(cut, seen.end(), "moved"), 55);  // one move a frame for 1 s
        EXPECT_EQ(seen.back(), "ended");
    }
}

// The close button shows its countdown and ignores taps and back until its
// delay has passed on real time (the game is held at scale 0 meanwhile).
TEST_F(TestAdOverlayTest, TheXAndBackCloseOnlyOnceTheDelayHasPassed) {
    AdView v = Interstitial();
    v.closeButtonAfterSeconds = 2;
    s->world.clock().timeScale = 0;
    s->ShowAd(v);
    EXPECT_EQ(s->overlay->texts().close, "2");
    s->Tap(kCloseCentre);
    InputSystem::instance().PressBack();
    s->Ticks(1);
    EXPECT_TRUE(s->log.empty());
    s->Ticks(60);  // about 1.1 s in
    // The early tap took 3 ticks, the back press 1 and this wait 60. After 64 frames, about 1.07
    // s, some 0.93 s are left, and the label rounds up to 1.
    EXPECT_EQ(s->overlay->texts().close, "1");
    s->Ticks(60);
    // Now 124 frames, about 2.07 s, have passed, so the 2 s delay is over.
    EXPECT_EQ(s->overlay->texts().close, "X");
    InputSystem::instance().PressBack();
    s->Ticks(1);
    EXPECT_EQ(s->log, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(s->eye->back);  // swallowed both times
    InputSystem::instance().PressBack();  // nothing up any more: the game gets it
    s->Ticks(1);
    EXPECT_TRUE(s->eye->back);
}

TEST_F(TestAdOverlayTest, TheRewardedCountdownRunsOnRealTimeAndDecidesWatched) {
    struct Case {
        const char* name;
        int framesBeforeClose;
        std::string rewardText;
        const char* closed;
    };
    // The countdown rounds up: after 150 frames 2.5 s are left and the text says 3. The last row
    // waits 301 frames because 300 added steps of 1/60 may end a hair short of 5 s.
    const Case cases[] = {
        {"just opened", 0, "Reward in 5 s", "closed"},
        {"2.5 s in", 150, "Reward in 3 s", "closed"},
        {"5 s in", 301, "REWARD EARNED ✓", "closed watched"},
    };
    s->world.clock().timeScale = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->log.clear();
        s->ShowAd(Rewarded(5));
        s->Ticks(c.framesBeforeClose);
        EXPECT_EQ(s->overlay->texts().reward, c.rewardText);
        s->Tap(kCloseCentre);
        EXPECT_EQ(s->log, (std::vector<std::string>{c.closed}));
    }

    // The SDK may re-time the countdown or grant the reward itself.
    const int id = s->ShowAd(Rewarded(30));
    // Replaces the 30 s countdown with 1.2 s left, which is shown rounded up as 2.
    s->overlay->SetRewardProgress(id, 1.2f);
    EXPECT_EQ(s->overlay->texts().reward, "Reward in 2 s");
    EXPECT_EQ(s->overlay->texts().rewardNote, "Closing before then loses the reward");
    // The reward counts as earned although no time has run, and the close that follows reports it
    // as watched.
    s->overlay->MarkRewardEarned(id);
    EXPECT_EQ(s->overlay->texts().reward, "REWARD EARNED ✓");
    s->log.clear();
    s->Tap(kCloseCentre);
    EXPECT_EQ(s->log, (std::vector<std::string>{"closed watched"}));

    s->ShowAd(Interstitial());
    EXPECT_EQ(s->overlay->texts().reward, "");  // no reward, no countdown
}

TEST_F(TestAdOverlayTest, StackedAdsAndSdkClosesWithoutCallbacks) {
    const int first = s->ShowAd(Interstitial());
    AdView admob{"AdMob", "Rewarded", "ca-app-pub-0000000000000000/0000000002", "SimAdapter", 0.0025, 0, 5};
    const int second = s->ShowAd(admob);
    EXPECT_NE(first, second);
    EXPECT_EQ(s->overlay->texts().kind, "AdMob · Rewarded");
    // Taking away the upper ad runs no callback and brings the texts of the one below back.
    s->overlay->Close(second);
    s->Ticks(1);
    EXPECT_TRUE(s->log.empty());
    EXPECT_EQ(s->overlay->texts().kind, "MAX · Interstitial");
    EXPECT_EQ(s->overlay->texts().unit, "unit 0000000000000001");
    EXPECT_EQ(s->overlay->texts().revenue, "network SimNet · revenue $0.0020");

    // A tap on the X, then the SDK closes the same ad before the overlay reacts: no callback.
    InputSystem::instance().FingerDown(0, kCloseCentre);
    s->Ticks(1);
    InputSystem::instance().FingerUp(0, kCloseCentre);
    // No tick has handled the release yet. The SDK's close wins, and the waiting tap must neither
    // call back nor reach the game.
    s->overlay->Close(first);
    s->Ticks(2);
    EXPECT_TRUE(s->log.empty());
    EXPECT_FALSE(s->overlay->fullscreenShown());
    s->Tap(kCentre);
    EXPECT_EQ(s->log, (std::vector<std::string>{"game click"}));
}

TEST_F(TestAdOverlayTest, RevenueAndBannerTexts) {
    struct Case {
        double revenue;
        const char* text;
    };
    // Finite amounts are cut to four decimals, so 0.01234 reads $0.0123. NaN and the infinities
    // are spelled as words without a dollar sign.
    const Case cases[] = {{0.002, "$0.0020"}, {0.01234, "$0.0123"}, {0, "$0.0000"},
                          {std::nan(""), "NaN"}, {HUGE_VAL, "+Inf"}, {-HUGE_VAL, "-Inf"}};
    for (const Case& c : cases) {
        AdView v = Interstitial();
        v.revenue = c.revenue;
        const int id = s->ShowAd(v);
        EXPECT_EQ(s->overlay->texts().revenue, std::string("network SimNet · revenue ") + c.text);
        s->overlay->Close(id);
    }
    // A height of 0 means that no banner is up. Hiding brings it back to 0 even after a height of
    // 150 was set.
    EXPECT_EQ(s->overlay->bannerHeight(), 0);
    s->ShowBanner();
    EXPECT_EQ(s->overlay->texts().banner, "TEST BANNER · MAX · 0000000000000003");
    EXPECT_EQ(s->overlay->bannerHeight(), TestAdOverlay::kDefaultBannerHeight);
    s->overlay->SetBannerHeight(150);
    EXPECT_EQ(s->overlay->bannerHeight(), 150);
    s->overlay->HideBanner();
    EXPECT_EQ(s->overlay->bannerHeight(), 0);
    EXPECT_FALSE(s->world.FindByPath("TestAds/Banner")->activeSelf());
}

// --- drawing ---------------------------------------------------------------------

class TestAdDrawing : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        InputSystem::instance().Reset();
        world.makeCurrent();
        world.FindByPath("Main Camera")->SetActive(false);  // the stage brings its own
        auto loaded = SceneLoader::LoadScene(PP_TEST_FIXTURES "/services/ads_stage.json", world);
        ASSERT_TRUE(loaded.ok()) << (loaded.errors.empty() ? "" : loaded.errors.front().message);
        overlay = std::make_unique<TestAdOverlay>(world);
        if (const char* dir = std::getenv("PP_AD_SCREENSHOTS")) shotDir = dir;
    }
    void TearDown() override {
        overlay.reset();
        InputSystem::instance().Reset();
        RenderFixture::TearDown();
    }
    void Frames(int n) {
        testkit::StepFrames(world, n);
        Draw();
    }
    void Shot(const std::string& name) {
        if (shotDir.empty()) return;
        std::filesystem::create_directories(shotDir);
        std::string error;
        EXPECT_TRUE(render->SaveScreenshot(shotDir + "/ads-" + name + ".png", error)) << error;
    }
    std::unique_ptr<TestAdOverlay> overlay;
    std::string shotDir;
};

TEST_F(TestAdDrawing, PanelsCoverTheStageWithTheirColourAndTheXIsDrawn) {
    struct Case {
        const char* shot;
        AdView view;
        int frames;
        Color32 panel;
    };
    AdView admob{"AdMob", "Interstitial", "ca-app-pub-0000000000000000/0000000001", "SimAdapter", 0.0025, 0, -1};
    AdView appOpen{"MAX", "App open", "0000000000000004", "SimNet", 0.004, 0, -1};
    AdView slowX = Interstitial();
    slowX.closeButtonAfterSeconds = 3;
    // Of the frame counts, 90 is 1.5 s, in the middle of the 5 s countdown, and 320 is about 5.3
    // s, past the reward. The panel colour differs by format, and the AdMob interstitial has
    // another colour than the MAX one.
    const Case cases[] = {
        {"interstitial", Interstitial(), 2, {242, 140, 36, 255}},
        {"interstitial-wait", slowX, 2, {242, 140, 36, 255}},
        {"rewarded-countdown", Rewarded(5), 90, {122, 64, 191, 255}},
        {"rewarded-earned", Rewarded(5), 320, {122, 64, 191, 255}},
        {"app-open", appOpen, 2, {43, 153, 89, 255}},
        {"admob", admob, 2, {46, 112, 219, 255}},
    };
    Frames(2);
    // Taken before the first ad, so the same pixel can show after each close that the stage is
    // back.
    const Color32 sky = Probe(40, 1000);  // the stage's backdrop, left of its board
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        const int id = overlay->ShowFullscreen(c.view, [](bool) {});
        Frames(c.frames);
        EXPECT_TRUE(rendertest::Near(Probe(40, 1000), c.panel, 4));
        EXPECT_TRUE(rendertest::Near(Probe(60, 60), c.panel, 4));
        // The circle has a radius of 80 px, so 60 px to the right is still inside it.
        const Color32 x = Probe(int(kCloseCentre.x) + 60, int(kCloseCentre.y));  // inside the circle, beside the label
        if (c.view.closeButtonAfterSeconds > 0)
            EXPECT_FALSE(rendertest::Near(x, {255, 255, 255, 255}, 10));  // dimmed while it does not work
        else
            EXPECT_TRUE(rendertest::Near(x, {255, 255, 255, 255}, 4));
        Shot(c.shot);
        overlay->Close(id);
        Frames(1);
        EXPECT_TRUE(rendertest::Near(Probe(40, 1000), sky, 2));
    }

    overlay->ShowBanner(BannerView(), [] {});
    Frames(2);
    EXPECT_TRUE(rendertest::Near(Probe(20, 20), {143, 145, 153, 255}, 4));   // the strip at the bottom
    // With a strip 125 px high, y 130 lies just above it. Comparing it with y 200 avoids tying the
    // test to the stage's own colour.
    EXPECT_TRUE(rendertest::Near(Probe(20, 130), Probe(20, 200), 2));        // the stage right above it
    EXPECT_FALSE(rendertest::Near(Probe(20, 130), {143, 145, 153, 255}, 10));
    Shot("banner");

    // The banner is still up here, so the dialog is drawn with both views showing.
    overlay->ShowConsent([](bool) {});
    Frames(2);
    EXPECT_TRUE(rendertest::Near(Probe(540, 795), {247, 247, 250, 255}, 4));  // the dialog's panel, between its text and buttons
    Shot("consent");
}

}  // namespace
