// The win, pause and settings screens over a small game: managers, four
// screens, a two-level catalogue. Checks the placements each button asks for
// (the screen switch or level opening first, then its own), that leaving a
// level clears the win and removes the copy at once, the toggles' sprites on
// show and on press, and that no pending win outlives the level.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/flow/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/MenuManager.h"
#include "game/flow/SceneController.h"
#include "game/flow/UIPauseGame.h"
#include "game/flow/UISetting.h"
#include "game/flow/UIWinState.h"
#include "game/flow/VibrateController.h"
#include "support/ToneClip.h"
#include "support/WorldFixture.h"
#include "tests/game/ads/SimAdStack.h"

using namespace eng;
using pp::AdsManager;

namespace {

constexpr double kFrame = testkit::kFrameSeconds;

// `samples` of tone at 8000 Hz (one second by default).
std::shared_ptr<AudioClip> Tone(const std::string& name, int samples = 8000) {
    // The division is done in double, so 8000 samples give 1.0 s and the 80000 asked for in SetUp
    // give 10.0 s; an integer division would drop any part of a second.
    return testkit::ToneClip(samples / 8000.0, name);
}

// A distinct little sprite (compared by identity).
std::shared_ptr<Sprite> Tile(const char*) { return Sprite::Create(std::make_shared<Texture2D>(4, 4, false), Rect(0, 0, 4, 4)); }

// Holds one whole small game per case. The table tests call TearDown and SetUp themselves inside
// their loops, so both must bear being run several times in one test, and each raw pointer below
// is good only until the next SetUp replaces the world it points into.
class InLevelScreens : public ::testing::Test {
public:  // the case tables' lambdas reach in
    void SetUp() override {
        adStack.reset();
        wp.reset();  // a case table starts each case on a fresh game
        wp = std::make_unique<World>();
        World& w = *wp;
        screens.clear();
        pauseSprites.clear();
        // Prefs, the event records and the time scale are static state that a new World does not
        // reset. Without these three lines one case's unlocked levels, level reports or paused
        // clock would carry over into the next.
        PrefsStore::OpenInMemory();
        pp::FirebaseEvent::ClearRecords();
        Time::setTimeScale(1);
        winClip = Tone("audio/sfx_win.wav");
        // Long enough to be still sounding when a button is pressed a moment later, so a test can
        // tell that leaving the level silenced it.
        longSound = Tone("audio/long.wav", 80000);  // 10 s

        // Managers: audio, vibration, game manager.
        GameObject* managers = w.CreateGameObject("Managers");
        // Kept inactive while components are added and fields filled in; the object is switched on
        // near the end of SetUp, when the audio sources, the clips and the game manager's screens
        // are all in place. The ads, flow and level menu objects follow the same pattern.
        managers->SetActive(false);
        music = w.CreateGameObject("Music", &managers->transform())->AddComponent<AudioSource>();
        music->playOnAwake = false;
        music->loop = true;
        sfx = w.CreateGameObject("SFX", &managers->transform())->AddComponent<AudioSource>();
        sfx->playOnAwake = false;
        audio = managers->AddComponent<pp::AudioManager>();
        audio->musicSource = music;
        audio->SFXSource = sfx;
        vib = managers->AddComponent<pp::VibrateController>();
        gm = managers->AddComponent<pp::GameManager>();
        gm->music = Tone("audio/mus_main.wav");
        gm->audioClipWin = winClip;

        // Ads with the ad stack over the simulated services.
        GameObject* adsGo = w.CreateGameObject("Ads");
        adsGo->SetActive(false);
        ads = adsGo->AddComponent<AdsManager>();
        // Built while the Ads object is still inactive, so the stack is attached before the ads
        // manager is switched on.
        adStack = std::make_unique<pp::adstest::SimAdStack>(w, *adsGo);

        // Four screens; the level menu holds its world object and its canvas.
        const char* names[] = {"Loading", "Lobby", "Menu", "Event"};
        // Only index 2, "Menu", starts active. The tests rely on that position: screens[2] is the
        // level menu wherever it is used, so a reordering of the names would break them.
        for (int i = 0; i < 4; ++i) {
            pp::DataScene d;
            d.name = names[i];
            d.scene = w.CreateGameObject(std::string(names[i]) + "World");
            d.canvas = w.CreateGameObject(std::string(names[i]) + "Canvas", nullptr, &RectTransform::StaticType());
            d.scene->SetActive(i == 2);
            d.canvas->SetActive(i == 2);
            screens.push_back(d);
        }
        GameObject* flowGo = w.CreateGameObject("Flow");
        flowGo->SetActive(false);
        auto* sc = flowGo->AddComponent<pp::SceneController>();
        sc->scenes = screens;

        playArea = w.CreateGameObject("PlayArea");
        overlay = w.CreateGameObject("GamePlayCanvas", nullptr, &RectTransform::StaticType());
        overlay->SetActive(false);

        // Pause and settings screens with their toggles.
        on = Tile("on"), off = Tile("off");
        // The order matters, since the sprites are handed out by index below: on at even places,
        // off at the odd place after it. All six differ, so a toggle that shows another toggle's
        // sprite fails the comparison.
        for (const char* n : {"sound_on", "sound_off", "music_on", "music_off", "vib_on", "vib_off"})
            pauseSprites.push_back(Tile(n));
        GameObject* pauseGo = w.CreateGameObject("PauseScreen", nullptr, &RectTransform::StaticType());
        pauseGo->SetActive(false);
        pause = pauseGo->AddComponent<pp::UIPauseGame>();
        pause->UIGamePlay = overlay;
        pause->soundButton = ToggleButton(pauseGo, "Sound");
        pause->musicButton = ToggleButton(pauseGo, "Music");
        pause->vibButton = ToggleButton(pauseGo, "Vibration");
        pause->onSoundSprite = pauseSprites[0], pause->offSoundSprite = pauseSprites[1];
        pause->onMusicSprite = pauseSprites[2], pause->offMusicSprite = pauseSprites[3];
        pause->onVIBSprite = pauseSprites[4], pause->offVIBSprite = pauseSprites[5];

        GameObject* settingsGo = w.CreateGameObject("SettingsScreen", nullptr, &RectTransform::StaticType());
        settingsGo->SetActive(false);
        settings = settingsGo->AddComponent<pp::UISetting>();
        settings->menuCanvas = screens[2].canvas;
        // Unlike the pause screen, this one has a single pair of sprites for its three toggles, so
        // its tests compare each button with the same on and off.
        settings->onSprite = on, settings->offSprite = off;
        settings->soundButton = ToggleButton(settingsGo, "Sound");
        settings->musicButton = ToggleButton(settingsGo, "Music");
        settings->vibButton = ToggleButton(settingsGo, "Vibration");

        GameObject* winGo = w.CreateGameObject("WinScreen", nullptr, &RectTransform::StaticType());
        winGo->SetActive(false);
        win = winGo->AddComponent<pp::UIWinState>();
        win->menuObject = screens[2].scene;
        gm->uiWinState = winGo;
        gm->uiPauseGame = pauseGo;

        // Two levels, each a template with a sound source of its own.
        GameObject* menuGo = w.CreateGameObject("LevelMenu", &screens[2].canvas->transform(), &RectTransform::StaticType());
        // The parent canvas is already active, so the menu needs its own flag off; otherwise it
        // would be live before its levels and buttons exist.
        menuGo->SetActive(false);
        menu = menuGo->AddComponent<pp::MenuManager>();
        // Templates, thumbnails, buttons and level data are pushed in step, so entry i of each
        // list belongs to the same level. Indices start at 0 but names and Play() count from 1: i
        // = 0 is "Level1", opened with Play(1).
        for (int i = 0; i < 2; ++i) {
            GameObject* t = w.CreateTemplateObject("Level" + std::to_string(i + 1), nullptr);
            menu->levelTemplates.push_back(t);
            menu->spriteThumnailLevel.push_back(Tile("thumb"));
            GameObject* b = w.CreateGameObject("Tile" + std::to_string(i + 1), &menuGo->transform(), &RectTransform::StaticType());
            b->AddComponent<Image>()->setSprite(Tile("frame"));
            w.CreateGameObject("Thumb", &b->transform(), &RectTransform::StaticType())->AddComponent<Image>();
            menu->levelButtons.push_back(b->AddComponent<Button>());
            pp::DataLevel d;
            d.indexLevelInResources = i;
            d.currentIndexLevel = i;
            menu->dataListLevelDefault.dataLevels.push_back(d);
        }
        menu->spriteDeactived = Tile("locked");
        menu->scalerTransform = &playArea->transform();
        menu->uiMenuLevels = screens[2].canvas;
        menu->uiGamePlay = overlay;
        menu->uiSetting = settingsGo;

        // The order is managers, ads, flow, then the level data, and the menu last, so by the time
        // the menu goes active the others are running and its levels have been converted.
        managers->SetActive(true);
        adsGo->SetActive(true);
        flowGo->SetActive(true);
        menu->ConvertDataLevels("");
        menuGo->SetActive(true);
        // Managers whose bodies do not set their singleton yet still serve the fixture.
        if (!pp::AudioManager::Singleton) pp::AudioManager::Singleton = audio, ownAudio = true;
        if (!pp::GameManager::Singleton) pp::GameManager::Singleton = gm, ownGm = true;
        if (!pp::VibrateController::Singleton) pp::VibrateController::Singleton = vib, ownVib = true;
        if (!pp::MenuManager::Singleton) pp::MenuManager::Singleton = menu, ownMenu = true;
        Frames(1);
    }
    // In the table tests the first pass through the loop takes down the game that gtest had just
    // set up, and gtest's own final call takes down the last case's game.
    void TearDown() override {
        adStack.reset();
        wp.reset();
        // The world is gone by now, so a singleton set by hand would be left pointing at a
        // destroyed component.
        if (ownAudio) pp::AudioManager::Singleton = nullptr;
        if (ownGm) pp::GameManager::Singleton = nullptr;
        if (ownVib) pp::VibrateController::Singleton = nullptr;
        if (ownMenu) pp::MenuManager::Singleton = nullptr;
        // Reset because SetUp may run again on this same fixture object; a flag left true would
        // make a later TearDown clear a singleton that the fixture had not set.
        ownAudio = ownGm = ownVib = ownMenu = false;
        Time::setTimeScale(1);
        PrefsStore::OpenInMemory();
    }

    // The Image goes on the same object as the Button, which is where Shown() looks for the sprite
    // on display.
    Button* ToggleButton(GameObject* screen, const char* name) {
        GameObject* go = wp->CreateGameObject(name, &screen->transform(), &RectTransform::StaticType());
        go->AddComponent<Image>();
        return go->AddComponent<Button>();
    }
    static const std::shared_ptr<Sprite>& Shown(Button* b) { return b->GetComponent<Image>()->sprite(); }

    void Frames(int n) {
        testkit::StepFrames(*wp, n);
    }
    // Placements asked for since `from`, space separated.
    std::string PlacementsSince(std::size_t from) const {
        // The caller takes requests().size() just before a press and passes it as from, so earlier
        // requests are left out. With 3 requests before and two more after, entries 3 and 4 are
        // joined, as in "play_btn uiwin_home"; with nothing new the result is empty. A rewarded
        // request appears as its kind instead of its placement.
        std::string out;
        const auto& rs = ads->requests();
        for (std::size_t i = from; i < rs.size(); ++i)
            out += (out.empty() ? "" : " ") + (rs[i].kind == "rewarded" ? std::string("rewarded") : rs[i].placement);
        return out;
    }
    std::string Reports() const {
        // Lists the reports since SetUp cleared them, in order, as status and number. The number
        // is one above the level's: opening level 1 gives "Start 2".
        std::string out;
        for (const auto& r : pp::FirebaseEvent::levelReports())
            out += (out.empty() ? "" : " ") + r.status + " " + std::to_string(r.level);
        return out;
    }
    // Opens level n from the menu as a tile would; returns the copy.
    GameObject* Play(int n) {
        // The pointer returned is null if no level was opened, which is why callers assert on it.
        // It must not be used after a frame that follows leaving the level; tests that go that far
        // keep a Ref.
        menu->OpenLevel(n);
        Frames(1);
        return gm->currentLevelObject.get();
    }
    // The level is won: the flag is set and the win screen is up.
    void Win() {
        // Puts the won state in place by hand instead of running the win sequence, so nothing is
        // unlocked or reported on the way and a test sees only what the button does. The long
        // sound gives the button something to stop.
        gm->isCompleted = true;
        gm->uiWinState->SetActive(true);
        sfx->PlayOneShot(longSound);
    }

    std::unique_ptr<World> wp;
    // Being declared after wp, it is also destroyed before it when the fixture itself goes, as
    // members are destroyed in reverse order.
    std::unique_ptr<pp::adstest::SimAdStack> adStack;  // goes before the world
    std::shared_ptr<AudioClip> winClip, longSound;
    AudioSource* music = nullptr;
    AudioSource* sfx = nullptr;
    pp::AudioManager* audio = nullptr;
    pp::VibrateController* vib = nullptr;
    pp::GameManager* gm = nullptr;
    pp::MenuManager* menu = nullptr;
    AdsManager* ads = nullptr;
    pp::UIWinState* win = nullptr;
    pp::UIPauseGame* pause = nullptr;
    pp::UISetting* settings = nullptr;
    std::vector<pp::DataScene> screens;
    GameObject* playArea = nullptr;
    GameObject* overlay = nullptr;
    std::shared_ptr<Sprite> on, off;
    std::vector<std::shared_ptr<Sprite>> pauseSprites;
    bool ownAudio = false, ownGm = false, ownVib = false, ownMenu = false;
};

}  // namespace

// The checks come in two stages: the flag, the win screen, the old copy's active state and the
// sound are read straight after the press with no frame between, and the destruction of the copy
// only after one frame.
TEST_F(InLevelScreens, WinButtonsLeaveTheLevelAndAskForTwoPlacements) {
    struct Case {
        const char* name;
        std::function<void(pp::UIWinState&)> press;
        const char* placements;
        const char* newLevel;  // name of the copy opened, or null
        const char* reports;   // after "Start 2 Win 2"-less opening of level 1: "Start 2"
    };
    // Home adds no report to the opening's "Start 2". Next opens level 2 and so adds "Start 3".
    // Replay first reports "Replay 2", then "Start 2" again because the level is opened anew.
    const Case cases[] = {
        {"home", [](pp::UIWinState& s) { s.LoadHome(); }, "play_btn uiwin_home", nullptr, "Start 2"},
        {"next", [](pp::UIWinState& s) { s.NextLevel(); }, "uimenu_thumail uiwin_next", "Level2(Clone)", "Start 2 Start 3"},
        {"replay", [](pp::UIWinState& s) { s.ReloadCurrentLevel(); }, "uimenu_thumail uiwin_replay", "Level1(Clone)",
         "Start 2 Replay 2 Start 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Both levels of the catalogue count as unlocked, so next has level 2 to go to after level
        // 1.
        Prefs::SetInt("LevelActived", 2);
        GameObject* level = Play(1);
        ASSERT_NE(level, nullptr);
        Win();
        ASSERT_TRUE(sfx->isPlaying());
        // Taken after the level was opened and won, so the placements that opening it asked for
        // are not counted against the button.
        const std::size_t before = ads->requests().size();
        // A Ref reads as false once its object is destroyed, so it can be tested after the frame,
        // when the raw pointer would dangle.
        Ref<GameObject> old = level;

        c.press(*win);
        EXPECT_EQ(PlacementsSince(before), c.placements);
        EXPECT_FALSE(gm->isCompleted);
        EXPECT_FALSE(gm->uiWinState->activeSelf());
        EXPECT_FALSE(old->activeSelf());  // out of play at once, gone at the end of the frame
        EXPECT_FALSE(sfx->isPlaying());
        EXPECT_EQ(Reports(), c.reports);
        Frames(1);
        EXPECT_FALSE(old);
        // For replay the new copy has the same name as the old one; the check just above, that the
        // old copy is gone, is what shows this is a fresh object.
        if (c.newLevel) {
            ASSERT_NE(gm->currentLevelObject.get(), nullptr);
            EXPECT_EQ(gm->currentLevelObject->name, c.newLevel);
            EXPECT_TRUE(gm->currentLevelObject->activeInHierarchy());
        } else {
            EXPECT_EQ(gm->currentLevelObject.get(), nullptr);
            EXPECT_TRUE(screens[2].scene->activeSelf());
            EXPECT_TRUE(screens[2].canvas->activeSelf());
        }
    }
}

// Every level unlocked and the last one won: next opens a random level of the catalogue.
TEST_F(InLevelScreens, NextAfterTheLastLevelOfAFullCatalogueOpensARandomOne) {
    Prefs::SetInt("LevelActived", 2);
    Prefs::SetInt("CurrentLevel", 1);  // not a fresh install: opening level 2 stores 2
    ASSERT_NE(Play(2), nullptr);
    Win();
    win->NextLevel();
    Frames(1);
    ASSERT_NE(gm->currentLevelObject.get(), nullptr);
    // The pick is random, so only the start of the name is checked: both "Level1(Clone)" and
    // "Level2(Clone)" pass.
    EXPECT_EQ(gm->currentLevelObject->name.rfind("Level", 0), 0u) << gm->currentLevelObject->name;
    EXPECT_EQ(Prefs::GetInt("CurrentLevel"), 3);  // count + 1 stands for "a random level"
    EXPECT_EQ(win->currentLevel(), 2);
}

TEST_F(InLevelScreens, PauseHomeAndResume) {
    Prefs::SetInt("LevelActived", 1);
    GameObject* level = Play(1);
    ASSERT_NE(level, nullptr);
    ASSERT_TRUE(overlay->activeSelf());

    // Pausing shows the screen and stops the clock, and both ways out, resume and home, must start
    // it again; a scale left at 0 would freeze the menu's next level too.
    gm->PauseGame();
    ASSERT_TRUE(pause->gameObject().activeSelf());
    ASSERT_EQ(Time::timeScale(), 0);
    std::size_t before = ads->requests().size();
    pause->ExitPauseUI();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(pause->gameObject().activeSelf());
    EXPECT_EQ(PlacementsSince(before), "uipause_exit");
    EXPECT_TRUE(sfx->isPaused() || !sfx->isPlaying());  // resume leaves the effects source as pausing left it
    EXPECT_TRUE(level->activeSelf());

    gm->PauseGame();
    gm->isCompleted = true;  // e.g. a win that came in just before the pause
    // The same copy is still in play after the resume above, so this second half starts from a
    // level that has already been paused once.
    Ref<GameObject> old = level;
    before = ads->requests().size();
    pause->LoadHome();
    EXPECT_EQ(PlacementsSince(before), "play_btn uipause_home");
    EXPECT_FALSE(gm->isCompleted);
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(pause->gameObject().activeSelf());
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_FALSE(old->activeSelf());
    EXPECT_TRUE(screens[2].canvas->activeSelf());
    Frames(1);
    EXPECT_FALSE(old);
}

// A skip's win sequence runs on the persistent game manager: leaving the
// level before it shows must stop it (no win screen over the menu, no unlock).
TEST_F(InLevelScreens, LeavingTheLevelStopsAPendingSkipWin) {
    struct Case { const char* name; std::function<void(InLevelScreens&)> leave; };
    const Case cases[] = {
        {"pause home", [](InLevelScreens& t) { t.pause->LoadHome(); }},
        {"win home", [](InLevelScreens& t) { t.win->LoadHome(); }},
        {"win next", [](InLevelScreens& t) { t.win->NextLevel(); }},
        {"win replay", [](InLevelScreens& t) { t.win->ReloadCurrentLevel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Level 1 is the highest unlocked level, so a win sequence that ran to its end would
        // unlock the next one; the value still being 1 at the end shows that it did not.
        Prefs::SetInt("LevelActived", 1);
        // This test has to watch a rewarded ad through to its reward, so the stack is opened
        // first. The tests that only compare placements read the request list and do without it.
        adStack->Open(*wp);
        ASSERT_NE(Play(1), nullptr);
        gm->PauseGame();
        gm->SkipByRewardAds();
        ASSERT_TRUE(adStack->Watch(*wp));  // the reward resumes; the win would show 0.75 s after the ad
        ASSERT_EQ(Time::timeScale(), 1);
        // At 60 frames a second these 10 frames are about 0.17 s, well inside the 0.75 s wait, so
        // the win is still pending when the level is left. The 90 frames after it add 1.5 s, long
        // enough for a win that was not stopped to show.
        Frames(10);
        c.leave(*this);
        Frames(90);
        EXPECT_FALSE(gm->uiWinState->activeSelf());
        EXPECT_EQ(Prefs::GetInt("LevelActived"), 1);
    }
}

// Shown, each toggle reads the state it stands for.
TEST_F(InLevelScreens, TogglesShowTheStateWhenShown) {
    struct Case { bool sfxMuted, musicMuted, vibration; };
    // The four rows cover each mix of the two mutes, and vibration takes both values as well. Note
    // the opposite sense: true means off for the mutes but on for vibration.
    const Case cases[] = {{false, false, true}, {true, false, false}, {false, true, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sfx muted " << c.sfxMuted << ", music muted " << c.musicMuted
                                        << ", vibration " << c.vibration);
        // The state is set on the sources and the vibration controller while both screens are
        // hidden, and no frame is run after showing them, so the sprites must be brought up to
        // date by the activation itself.
        sfx->setMute(c.sfxMuted);
        music->setMute(c.musicMuted);
        vib->isCanVibrate = c.vibration;

        pause->gameObject().SetActive(true);
        EXPECT_EQ(Shown(pause->soundButton), c.sfxMuted ? pause->offSoundSprite : pause->onSoundSprite);
        EXPECT_EQ(Shown(pause->musicButton), c.musicMuted ? pause->offMusicSprite : pause->onMusicSprite);
        EXPECT_EQ(Shown(pause->vibButton), c.vibration ? pause->onVIBSprite : pause->offVIBSprite);
        // Hidden again so that the next row's SetActive(true) is a real change from inactive to
        // active; on a screen already showing, it would not trigger a new reading of the state.
        pause->gameObject().SetActive(false);

        settings->gameObject().SetActive(true);
        EXPECT_EQ(Shown(settings->soundButton), c.sfxMuted ? off : on);
        EXPECT_EQ(Shown(settings->musicButton), c.musicMuted ? off : on);
        EXPECT_EQ(Shown(settings->vibButton), c.vibration ? on : off);
        settings->gameObject().SetActive(false);
    }
}

// A press flips the sprite, changes the state behind it, and asks for its placement; twice is back.
TEST_F(InLevelScreens, TogglePressFlipsTheSpriteAndTheState) {
    struct Case {
        const char* placement;
        std::function<void(InLevelScreens&)> press;
        std::function<Button*(InLevelScreens&)> button;
        std::function<std::shared_ptr<Sprite>(InLevelScreens&)> onSprite, offSprite;
        std::function<bool(InLevelScreens&)> stateOn;  // unmuted / vibration on
    };
    // These take the fixture as an argument and capture nothing, because the table is built once
    // while SetUp replaces the world for each row. A captured sfx or button pointer would belong
    // to a world already destroyed.
    auto sfxOn = [](InLevelScreens& t) { return !t.sfx->mute(); };
    auto musicOn = [](InLevelScreens& t) { return !t.music->mute(); };
    // Vibration counts as on only if the live flag and the stored setting agree. The fallback of
    // -1 makes a missing key count as not on.
    auto vibOn = [](InLevelScreens& t) { return t.vib->isCanVibrate && Prefs::GetInt("StateVibration", -1) == 1; };
    auto settingsOn = [](InLevelScreens& t) { return t.on; };
    auto settingsOff = [](InLevelScreens& t) { return t.off; };
    // The pause rows name a separate pair of sprites for each toggle, while the settings rows
    // share settingsOn and settingsOff. Sound and music on both screens are judged by the same two
    // audio sources.
    const Case cases[] = {
        {"uipause_sound", [](InLevelScreens& t) { t.pause->ToggleSound(); }, [](InLevelScreens& t) { return t.pause->soundButton.get(); },
         [](InLevelScreens& t) { return t.pause->onSoundSprite; }, [](InLevelScreens& t) { return t.pause->offSoundSprite; }, sfxOn},
        {"uipause_music", [](InLevelScreens& t) { t.pause->ToggleMusic(); }, [](InLevelScreens& t) { return t.pause->musicButton.get(); },
         [](InLevelScreens& t) { return t.pause->onMusicSprite; }, [](InLevelScreens& t) { return t.pause->offMusicSprite; }, musicOn},
        {"uipause_vibration", [](InLevelScreens& t) { t.pause->ToggleVibration(); }, [](InLevelScreens& t) { return t.pause->vibButton.get(); },
         [](InLevelScreens& t) { return t.pause->onVIBSprite; }, [](InLevelScreens& t) { return t.pause->offVIBSprite; }, vibOn},
        {"uisetting_sound", [](InLevelScreens& t) { t.settings->ToggleSound(); }, [](InLevelScreens& t) { return t.settings->soundButton.get(); },
         settingsOn, settingsOff, sfxOn},
        {"uisetting_music", [](InLevelScreens& t) { t.settings->ToggleMusic(); }, [](InLevelScreens& t) { return t.settings->musicButton.get(); },
         settingsOn, settingsOff, musicOn},
        {"uisetting_vibration", [](InLevelScreens& t) { t.settings->ToggleVibration(); },
         [](InLevelScreens& t) { return t.settings->vibButton.get(); }, settingsOn, settingsOff, vibOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        TearDown();
        SetUp();
        // SetUp opened a new store, so the key has to be written here for vibOn to hold before the
        // first press.
        Prefs::SetInt("StateVibration", 1);
        pause->gameObject().SetActive(true);
        settings->gameObject().SetActive(true);
        // Looked up after SetUp, so it is the button of this row's world.
        Button* b = c.button(*this);
        ASSERT_EQ(Shown(b), c.onSprite(*this));
        ASSERT_TRUE(c.stateOn(*this));

        std::size_t before = ads->requests().size();
        c.press(*this);
        EXPECT_EQ(Shown(b), c.offSprite(*this));
        EXPECT_FALSE(c.stateOn(*this));
        EXPECT_EQ(PlacementsSince(before), c.placement);
        // vibOn turns false as soon as either of its halves does, so the stored half is checked by
        // itself here. The sound and music rows have no such key to check.
        if (std::string(c.placement).find("vibration") != std::string::npos) {
            EXPECT_EQ(Prefs::GetInt("StateVibration"), 0);
        }

        c.press(*this);
        EXPECT_EQ(Shown(b), c.onSprite(*this));
        EXPECT_TRUE(c.stateOn(*this));
    }
}

// Both screens read the sources when shown, so a change on one shows on the other.
TEST_F(InLevelScreens, MusicTurnedOffInPauseShowsOffInSettings) {
    pause->gameObject().SetActive(true);
    pause->ToggleMusic();
    // Closing the pause screen first shows that the choice lives in the music source's mute and
    // not in the screen that changed it.
    pause->ExitPauseUI();
    settings->gameObject().SetActive(true);
    EXPECT_EQ(Shown(settings->musicButton), off);
    // The sound toggle still reads on, so turning the music off did not touch the effects source.
    EXPECT_EQ(Shown(settings->soundButton), on);

    // Counted from here so that the placements of the music toggle and of leaving the pause screen
    // are left out.
    const std::size_t before = ads->requests().size();
    settings->ExitUISetting();
    EXPECT_FALSE(settings->gameObject().activeSelf());
    EXPECT_TRUE(screens[2].canvas->activeSelf());
    EXPECT_EQ(PlacementsSince(before), "uisetting_exit");
}

TEST(InLevelScreenChecks, ScreensNeedTheirButtonsAndSprites) {
    struct Case { const char* component; const char* field; };
    // Each row breaks at a different point. The win screen has no fields at all; the settings
    // screen's soundButton refers to a button without an Image; the pause screen has its
    // references but no sprites, and the first of those is the one looked for.
    const Case cases[] = {
        {R"({"type": "UIWinState"})", "menuObject"},
        {R"({"type": "UISetting", "fields": {"menuCanvas": {"ref": "me"},
            "soundButton": {"ref": "plain"}, "musicButton": {"ref": "b"}, "vibButton": {"ref": "b"}}})", "soundButton"},
        {R"({"type": "UIPauseGame", "fields": {"UIGamePlay": {"ref": "me"}, "soundButton": {"ref": "b"},
            "musicButton": {"ref": "b"}, "vibButton": {"ref": "b"}}})", "onSoundSprite"},
    };
    for (const Case& c : cases) {
        World world;
        // The row's component is spliced into the first object, and its refs point to ids in this
        // same text: "me" is the screen, "b" a button with an Image, "plain" a button without one.
        // The last two come later in the text than the refs to them.
        const std::string text = std::string(R"({"objects": [
          {"name": "Screen", "id": "me", "transform": {"type": "RectTransform"}, "components": [)") + c.component + R"(]},
          {"name": "B", "transform": {"type": "RectTransform"},
           "components": [{"type": "Image"}, {"type": "Button", "id": "b"}]},
          {"name": "Plain", "transform": {"type": "RectTransform"}, "components": [{"type": "Button", "id": "plain"}]}]})";
        SceneLoadOptions opt;
        // The load is expected to fail through the components' own validation, so the hooks have
        // to be switched on.
        opt.runValidateHooks = true;
        LogCapture quiet;
        SceneLoadResult r = SceneLoader::LoadText(text, "screen.json", world, opt);
        ASSERT_FALSE(r.ok()) << c.component;
        bool named = false;
        // One error naming the field is enough. A row may leave other fields unset too, and
        // further errors about those do not fail the test.
        for (const SceneError& e : r.errors) named = named || e.field == c.field;
        EXPECT_TRUE(named) << FormatErrors(r.errors);
    }
}
