// Scene flow of the start scene: switching screens by name and index, the
// menu's effect layer and music, the event menu behind one rewarded video,
// the loading bar's timing, the slide-to-play handle, and the ad and
// analytics stand-ins' records.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/flow/AudioManager.h"
#include "game/flow/DragLoading.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadingScene.h"
#include "game/flow/SceneController.h"
#include "support/Files.h"
#include "support/ToneClip.h"
#include "support/WorldFixture.h"
#include "tests/game/ads/SimAdStack.h"

using namespace eng;
using pp::AdsManager;
using pp::SceneController;

namespace {

constexpr double kFrame = testkit::kFrameSeconds;

// One second of tone.
std::shared_ptr<AudioClip> Tone(const std::string& name) { return testkit::ToneClip(1.0, name); }

// Joins the requests in the order made, using the placement for everything but rewarded videos:
// two videos and a back button give "rewarded rewarded back_btn".
std::string Kinds(const std::vector<AdsManager::Request>& rs) {
    std::string out;
    for (const auto& r : rs) out += (out.empty() ? "" : " ") + (r.kind == "rewarded" ? std::string("rewarded") : r.placement);
    return out;
}

// The start scene in small: managers, the ad object with its ad stack, and four
// screen pairs whose scene-data names are wrong on purpose.
class SceneFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty store in memory keeps event unlocks saved by another test from deciding this
        // one. The input state and the analytics records outlive a test too, so they are cleared
        // next.
        PrefsStore::OpenInMemory();
        InputSystem::instance().Reset();
        pp::FirebaseEvent::ClearRecords();
        menuMusic = Tone("audio/mus_main.wav");
        eventMusic = Tone("audio/mus_event.wav");

        GameObject* managers = w.CreateGameObject("Managers");
        managers->SetActive(false);  // wake once every field is set
        GameObject* musicGo = w.CreateGameObject("Music", &managers->transform());
        music = musicGo->AddComponent<AudioSource>();
        music->playOnAwake = false;
        music->loop = true;
        music->clip = menuMusic;  // as the game manager's first frame leaves it
        sfx = w.CreateGameObject("SFX", &managers->transform())->AddComponent<AudioSource>();
        sfx->playOnAwake = false;
        audio = managers->AddComponent<pp::AudioManager>();
        audio->musicSource = music;
        audio->SFXSource = sfx;
        gm = managers->AddComponent<pp::GameManager>();
        gm->music = menuMusic;
        managers->SetActive(true);
        // The singletons are filled in by hand where waking the managers has not set them, because
        // the code under test reaches the managers through them.
        if (!pp::AudioManager::Singleton) pp::AudioManager::Singleton = audio;
        if (!pp::GameManager::Singleton) pp::GameManager::Singleton = gm;

        GameObject* adsGo = w.CreateGameObject("Ads");
        // Inactive until the ad stack is attached, so the ad manager first becomes active with its
        // stack in place.
        adsGo->SetActive(false);
        ads = adsGo->AddComponent<AdsManager>();
        adStack = std::make_unique<pp::adstest::SimAdStack>(w, *adsGo);
        adsGo->SetActive(true);

        const char* names[] = {"Loading", "Lobby", "Menu", "Event"};
        for (int i = 0; i < 4; ++i) {
            pp::DataScene d;
            d.name = std::string("wrong") + std::to_string(i);
            d.scene = w.CreateGameObject(std::string(names[i]) + "World");
            d.canvas = w.CreateGameObject(std::string(names[i]) + "Canvas", nullptr, &RectTransform::StaticType());
            // Only the loading screen starts visible, with both its world object and its canvas.
            d.scene->SetActive(i == 0);
            d.canvas->SetActive(i == 0);
            screens.push_back(d);
        }
        // A child of the menu's world object. The tests read its own active flag, which does not
        // change when the parent is hidden.
        effect = w.CreateGameObject("MenuSparkles", &screens[2].scene->transform());

        flowGo = w.CreateGameObject("Flow");
        // Kept inactive so that a test can still change the controller's fields before it calls
        // Wake.
        flowGo->SetActive(false);
        sc = flowGo->AddComponent<SceneController>();
        sc->scenes = screens;
        sc->effect = effect;
    }
    void TearDown() override {
        // This runs before the members are destroyed, so the singletons are cleared while their
        // objects still exist. The comparison leaves alone a singleton that points elsewhere.
        InputSystem::instance().Reset();
        if (pp::AudioManager::Singleton == audio) pp::AudioManager::Singleton = nullptr;
        if (pp::GameManager::Singleton == gm) pp::GameManager::Singleton = nullptr;
        // Replaces a store that a test may have opened on disk, so later tests do not write to it.
        PrefsStore::OpenInMemory();
    }

    void Wake() { flowGo->SetActive(true); }
    void Frames(int n) {
        testkit::StepFrames(w, n);
    }
    // Both halves must be on; a screen with just its canvas or just its world object does not
    // count.
    bool Shown(int i) const { return screens[i].scene->activeSelf() && screens[i].canvas->activeSelf(); }
    // Counts halves, not screens: one complete screen gives 2. Together with Shown this proves
    // that no other screen is left partly visible.
    int ShownCount() const {
        int n = 0;
        for (const auto& s : screens) n += s.scene->activeSelf() + s.canvas->activeSelf();
        return n;
    }

    // Declared first and therefore destroyed last, as the raw pointers and the ad stack below
    // refer to objects inside it.
    World w;
    std::shared_ptr<AudioClip> menuMusic, eventMusic;
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;
    pp::AudioManager* audio = nullptr;
    pp::GameManager* gm = nullptr;
    AdsManager* ads = nullptr;
    std::unique_ptr<pp::adstest::SimAdStack> adStack;  // the ad stack over the stand-ins; goes before the world
    std::vector<pp::DataScene> screens;
    GameObject* effect = nullptr;
    GameObject* flowGo = nullptr;
    SceneController* sc = nullptr;
};

}  // namespace

TEST_F(SceneFlowTest, SwitchesOneScreenAtATimeByNameOrIndex) {
    Wake();
    ASSERT_EQ(SceneController::Singleton, sc);
    const std::vector<std::string> want = {"Loading", "LobbyScene", "MenuScene", "EventScene"};
    // On waking, the controller names its screens by position and overwrites the "wrong" names
    // from the scene data.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sc->scenes[i].name, want[i]) << "position " << i;
    EXPECT_EQ(sc->currentScreen(), "Loading");

    sc->LoadScene("MenuScene");
    EXPECT_TRUE(Shown(2));
    EXPECT_EQ(ShownCount(), 2);
    EXPECT_EQ(sc->currentScreen(), "MenuScene");

    // Names the controller does not have, including the scene data's own, change nothing.
    for (const char* name : {"wrong1", "Lobby", ""}) {
        sc->LoadScene(name);
        EXPECT_TRUE(Shown(2)) << name;
        EXPECT_EQ(ShownCount(), 2) << name;
    }

    sc->LoadSceneAt(3);
    EXPECT_EQ(sc->currentScreen(), "EventScene");
    // One past the last screen and one before the first. The capture is new for each index, so
    // both must log the error themselves, and the event screen stays as it was.
    for (int bad : {4, -1}) {
        LogCapture log;
        sc->LoadSceneAt(bad);
        EXPECT_TRUE(log.ContainsError("Index Out Of Range Exception.")) << bad;
        EXPECT_TRUE(Shown(3)) << bad;
        EXPECT_EQ(ShownCount(), 2) << bad;
    }
}

TEST_F(SceneFlowTest, TooFewScreensIsLoggedAndNamesWhatThereIs) {
    // Cut down before Wake, since the number of screens is checked when the controller wakes.
    sc->scenes.resize(2);
    LogCapture log;
    Wake();
    EXPECT_TRUE(log.ContainsError("SceneController: needs 4 screens")) << "no error logged";
    EXPECT_EQ(sc->scenes[1].name, "LobbyScene");
    sc->LoadSceneAt(2);  // in range, but no such screen: nothing changes
    EXPECT_EQ(sc->currentScreen(), "Loading");
}

TEST_F(SceneFlowTest, MenuShowsItsEffectAndMusicAndLeavingHidesThem) {
    Wake();
    // The effect and the music flag start opposite to what the menu needs, so the checks below can
    // pass only if loading the menu changed them.
    effect->SetActive(false);
    audio->pauseMusic = true;
    sc->LoadMenuLevelsScene();
    EXPECT_TRUE(Shown(2));
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FALSE(audio->pauseMusic);

    // A level opens: the menu and its effect go, and no screen counts as shown.
    sc->UnLoadScene("MenuScene");
    EXPECT_FALSE(effect->activeSelf());
    // Unloading shows no other screen in its place, which is why the current name becomes empty.
    EXPECT_EQ(ShownCount(), 0);
    EXPECT_EQ(sc->currentScreen(), "");

    // Without an effect layer both directions still work.
    sc->effect = nullptr;
    sc->LoadMenuLevelsScene();
    sc->UnLoadScene("MenuScene");
    EXPECT_EQ(ShownCount(), 0);
    // One request for each time the menu was loaded; unloading it asks for no ad.
    EXPECT_EQ(Kinds(ads->requests()), "play_btn play_btn");
}

TEST_F(SceneFlowTest, LobbyPutsTheGameMusicBackOnlyWhenAnotherClipIsOn) {
    Wake();
    // Sets up the state after an event: the wrong clip on the source, which the lobby must replace
    // with the game manager's music.
    music->clip = eventMusic;
    sc->LoadLobbyScene();
    EXPECT_TRUE(Shown(1));
    EXPECT_EQ(music->clip, menuMusic);
    EXPECT_TRUE(music->isPlaying());

    // Silence with the right clip still set tells the two cases apart: a restart would make
    // isPlaying true again.
    music->Stop();
    sc->LoadHome();  // same clip: not restarted
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(Kinds(ads->requests()), "back_btn back_btn");
}

TEST_F(SceneFlowTest, EventMenuCostsOneRewardedVideoForGood) {
    const testkit::TempDir tmp("pp-sceneflow-event");
    const std::string dir = tmp.string();
    // A store on disk is needed here, because the test closes and reopens it to prove that the
    // unlock was saved.
    ASSERT_TRUE(PrefsStore::Open(dir));
    Wake();
    sc->LoadSceneAt(1);

    adStack->Open(w);

    sc->LoadEventScene("Halloween");  // first visit: a rewarded video, closed before its reward
    // Closing early must leave no trace: no key is saved, the lobby stays, and the next visit asks
    // for a video again.
    ASSERT_TRUE(adStack->CloseEarly(w)) << "no rewarded ad was shown";
    EXPECT_FALSE(Prefs::HasKey("ActiveHalloween"));
    EXPECT_TRUE(Shown(1));

    sc->LoadEventScene("Halloween");
    {
        // The capture covers just the watched video, so the message can come only from the reward
        // and not from the request before it.
        LogCapture log;
        ASSERT_TRUE(adStack->Watch(w));
        EXPECT_TRUE(log.Contains("event button ads"));
    }
    EXPECT_EQ(Prefs::GetInt("ActiveHalloween"), 1);
    EXPECT_EQ(sc->currentScreen(), "EventScene");
    Frames(30);  // the next rewarded ad loads

    // Later visits, also after the store is reopened, go straight in.
    PrefsStore::Close();
    // Reads the unlock back from the same folder, as a new run of the game would.
    ASSERT_TRUE(PrefsStore::Open(dir));
    sc->LoadLobbyScene();
    sc->LoadEventScene("Halloween");
    EXPECT_EQ(sc->currentScreen(), "EventScene");
    Frames(10);
    EXPECT_FALSE(adStack->adShowing());
    // Two videos from the first two visits and one back button from the lobby; the visits after
    // the unlock added no request.
    EXPECT_EQ(Kinds(ads->requests()), "rewarded rewarded back_btn");

    // Another event is locked on its own.
    sc->LoadLobbyScene();
    // The saved key is "Active" followed by the event's name, so the unlock of Halloween says
    // nothing about Winter.
    sc->LoadEventScene("Winter");
    Frames(10);
    EXPECT_TRUE(adStack->adShowing());
    EXPECT_TRUE(Shown(1));
    // The store is closed before its folder is deleted.
    PrefsStore::Close();
    std::filesystem::remove_all(dir);
}

TEST_F(SceneFlowTest, AdsRecordRequestsInOrderAndRewardOncePerWatchedVideo) {
    Wake();
    adStack->Open(w);
    int granted = 0;
    ads->ShowInterstial(AdsManager::PositionAds::uimenu_thumail);
    ads->ShowRewardVideo([&] { ++granted; });
    ads->ShowInterstial(AdsManager::PositionAds::uisetting_vibration);
    // Checked before a frame has passed: a request is recorded when it is made, not when an ad is
    // shown.
    EXPECT_EQ(Kinds(ads->requests()), "uimenu_thumail rewarded uisetting_vibration");
    ASSERT_TRUE(adStack->Watch(w));
    // The extra frames give a second reward the time to arrive, so the count of 1 means once and
    // not just once so far.
    Frames(30);
    EXPECT_EQ(granted, 1);

    // The next video grants the next request only.
    int later = 0;
    ads->ShowRewardVideo([&] { ++later; });
    ASSERT_TRUE(adStack->Watch(w));
    Frames(30);
    // The first callback must be used up: if it were kept, this video would raise granted to 2.
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(later, 1);

    // A second ad manager removes its own object; the first stays.
    GameObject* other = w.CreateGameObject("Ads2");
    other->AddComponent<AdsManager>();
    // The object is looked up after a frame, by when its removal has taken effect.
    Frames(1);
    EXPECT_EQ(w.FindByPath("Ads2"), nullptr);
    EXPECT_EQ(AdsManager::instance, ads);

    LogCapture log;
    // One report goes both to the log and to the stored records. SetUp emptied the records, so
    // exactly one is expected.
    pp::FirebaseEvent::LevelStatus("Desktop", 3, "Win");
    EXPECT_TRUE(log.Contains("Analytics: Level_Status platform=Desktop Level=3 Status=Win"));
    ASSERT_EQ(pp::FirebaseEvent::levelReports().size(), 1u);
    EXPECT_EQ(pp::FirebaseEvent::levelReports()[0].level, 3);
    EXPECT_EQ(pp::FirebaseEvent::levelReports()[0].status, "Win");
}

// --- loading bar ------------------------------------------------------------------

namespace {

// isLoading chooses between the two ways the bar fills, timed when true and easing when false;
// start is the fill the bar begins with.
struct LoadingCase {
    const char* name;
    bool isLoading;
    float start;
    int lobbyFrame;  // the frame the lobby shows, one frame either way
};
// The test framework finds this by name and prints the case's label instead of its raw bytes.
void PrintTo(const LoadingCase& c, std::ostream* os) { *os << c.name; }

class LoadingBarTest : public SceneFlowTest, public ::testing::WithParamInterface<LoadingCase> {};

}  // namespace

TEST_P(LoadingBarTest, ShowsTheLobbyOnTime) {
    const LoadingCase& c = GetParam();
    Image* bar = screens[0].canvas->AddComponent<Image>();
    // The bar's starting fill matters: from 0.8 only the last stretch is left, which takes 1.5 s
    // of the full 6.5 s.
    bar->setFillAmount(c.start);
    auto* loading = screens[0].canvas->AddComponent<pp::LoadingScene>();
    loading->isLoading = c.isLoading;
    loading->loadingFill = bar;
    Wake();

    int frame = 0;
    // The limit makes a bar that never finishes fail the check below instead of hanging the run.
    while (sc->currentScreen() == "Loading" && frame < 1000) {
        Frames(1);
        ++frame;
        // The timed bar has two speeds: 0.8 of it fills in the first 5 s, and the last 0.2 takes
        // 1.5 s more. Frame 300 is where they meet.
        if (c.isLoading && c.start == 0 && frame == 300) {
            EXPECT_NEAR(bar->fillAmount(), 0.8f, 0.003f) << "at 5 s";
        }
    }
    EXPECT_NEAR(frame, c.lobbyFrame, 1) << c.name;
    EXPECT_EQ(sc->currentScreen(), "LobbyScene");
    EXPECT_TRUE(ads->requests().empty()) << "the loading screen asks for no ad";
}

INSTANTIATE_TEST_SUITE_P(Modes, LoadingBarTest,
                         ::testing::Values(LoadingCase{"empty bar: 6.5 s", true, 0.f, 390},
                                           LoadingCase{"from 0.8: 1.5 s", true, 0.8f, 90},
                                           // 1 - f shrinks by 1 - 2 dt a frame: 0.01 after 136 frames
                                           LoadingCase{"easing mode", false, 0.f, 136}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // readable case names cannot be used here.
                             if (!info.param.isLoading) return std::string("EasedFromEmpty");
                             return std::string(info.param.start == 0 ? "TimedFromEmpty" : "TimedFromItsStart");
                         });

TEST_F(SceneFlowTest, LoadingBarOutsideItsScreenHandsOverOnce) {
    // On an object that stays active, a full bar must not pull the player back to the lobby.
    GameObject* always = w.CreateGameObject("Bar", nullptr, &RectTransform::StaticType());
    Image* bar = always->AddComponent<Image>();
    // Full enough to hand over within the first few frames.
    bar->setFillAmount(0.99f);
    always->AddComponent<pp::LoadingScene>()->loadingFill = bar;
    Wake();
    Frames(10);
    EXPECT_EQ(sc->currentScreen(), "LobbyScene");
    // The bar is still full and its object still active, so a handover that repeated would show
    // the lobby again within these frames.
    sc->LoadMenuLevelsScene();
    Frames(10);
    EXPECT_EQ(sc->currentScreen(), "MenuScene");
}

// --- slide-to-play handle ---------------------------------------------------------

namespace {

// Main camera at (0, 0, -10), size 9.6: world (x, y) is screen (540 + 100x, 960 + 100y).
Vec2 Px(float x, float y) { return {540 + 100 * x, 960 + 100 * y}; }

class DragLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        InputSystem::instance().Reset();
        GameObject* cam = w.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().setPosition({0, 0, -10});
        cam->AddComponent<Camera>();

        // The strip is the handle's parent, so hiding it when the slide is done hides the handle
        // as well.
        loading2 = w.CreateGameObject("SlideStrip");
        menu = w.CreateGameObject("Menu");
        menu->SetActive(false);
        GameObject* end = w.CreateGameObject("TrackEnd");
        end->transform().setPosition({2, 0, 0});
        GameObject* settle = w.CreateGameObject("SettlePoint");
        settle->transform().setPosition({2.5f, 0, 0});
        handle = w.CreateGameObject("Handle", &loading2->transform());
        handle->transform().setPosition({-2, 0, 0});
        handle->AddComponent<CircleCollider2D>()->setRadius(0.5f);
        drag = handle->AddComponent<pp::DragLoading>();
        // The order carries the meaning: reaching the first point completes the slide, and the
        // handle then settles at the second.
        drag->checkPoints = {&end->transform(), &settle->transform()};
        drag->menuObject = menu;
        drag->loading2 = loading2;
        // Lets a frame pass with the handle at x = -2, its resting place, before any touch
        // arrives.
        Frame();
    }
    void TearDown() override { InputSystem::instance().Reset(); }

    void Frame(int n = 1) {
        testkit::StepFrames(w, n);
    }
    // Down at `from`, then to `to` in 10 steps, optionally released.
    void Drag(Vec2 from, Vec2 to, bool release) {
        in.FingerDown(1, Px(from.x, from.y));
        // The touch is handled in a frame of its own, so the handle is grabbed at the starting
        // point before the finger moves.
        Frame();
        for (int i = 1; i <= 10; ++i) {
            const float t = static_cast<float>(i) / 10.f;
            in.FingerMove(1, Px(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
            Frame();
        }
        // Without a release, finger 1 stays down at the end point and the caller must lift it.
        if (release) {
            in.FingerUp(1, Px(to.x, to.y));
            Frame();
        }
    }
    float X() const { return handle->transform().position().x; }

    World w;
    // The input system is shared by the whole process, so it is reset both before and after each
    // test.
    InputSystem& in = InputSystem::instance();
    GameObject* loading2 = nullptr;
    GameObject* menu = nullptr;
    GameObject* handle = nullptr;
    pp::DragLoading* drag = nullptr;
};

}  // namespace

TEST_F(DragLoadingTest, FollowsTheFingerRightwardAndGlidesBackWhenLetGo) {
    Drag({-2, 0}, {-3, 0.5f}, false);  // left of the start: stays
    EXPECT_FLOAT_EQ(X(), -2);
    in.FingerUp(1, Px(-3, 0.5f));
    Frame();

    Drag({-2.2f, 0.1f}, {0, 1}, false);  // the finger's offset is kept; only x follows
    // The grab was 0.2 left of the handle's centre, so with the finger at 0 the centre is at 0.2.
    EXPECT_NEAR(X(), 0.2f, 1e-4);
    EXPECT_NEAR(handle->transform().position().y, 0, 1e-5);
    in.FingerUp(1, Px(0, 1));
    // Twelve frames are 0.2 s, after which about 37% of the 2.2 distance remains, putting the
    // handle near -1.2: clearly on its way, but not yet home.
    Frame(12);  // one time constant (0.2 s): most of the way back
    EXPECT_LT(X(), -1.f);
    EXPECT_GT(X(), -2);
    // Two more seconds are ten time constants, which leaves far less than the allowed 0.001.
    Frame(120);
    EXPECT_NEAR(X(), -2, 1e-3);
    EXPECT_FALSE(drag->isCompleted());
    EXPECT_FALSE(menu->activeSelf());
}

TEST_F(DragLoadingTest, ReachingTheEndSettlesAndSwapsTheScreens) {
    Drag({-2, 0}, {2, 0}, false);
    // Completion comes on reaching the end point, while the finger is still down; the release is
    // not needed for it.
    EXPECT_TRUE(drag->isCompleted());
    in.FingerUp(1, Px(2, 0));
    Frame(30);
    // The position can still be read although the strip that holds the handle is hidden by now.
    EXPECT_NEAR(X(), 2.5f, 0.1f) << "settles at the second point instead of gliding back";
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FALSE(loading2->activeSelf());
}

TEST_F(DragLoadingTest, ADragStartedOffTheHandleLeavesItAlone) {
    // A real grab comes first, so the second drag would also reveal a handle still remembered from
    // the earlier touch.
    Drag({-2, 0}, {-1, 0}, true);  // grab once, let go
    Frame(120);
    ASSERT_NEAR(X(), -2, 1e-3);
    // Starts 3 units above the handle, far outside its radius of 0.5, and passes the end point's
    // x. A handle that followed would have completed the slide.
    Drag({-2, 3}, {3, 3}, true);  // on empty space
    EXPECT_NEAR(X(), -2, 1e-3);
    EXPECT_EQ(drag->dragable, nullptr);
    EXPECT_FALSE(drag->isCompleted());
}
