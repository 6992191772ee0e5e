// The game manager: start-up keys, the win sequence (report, delay on game
// time, screen, sound volume, unlock), the unlock bounds, pause, skip by a
// rewarded video, and leaving a level while a win is pending.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Prefs.h"
#include "game/flow/MenuEventManager.h"
#include "tests/game/CatalogueFixture.h"

ENG_REFLECT(cattest::LevelRoot) {}

namespace {

using namespace cattest;
using eng::Prefs;

class GameManagerTest : public CatalogueFixture {
protected:
    // The menu as the game has it when a level is played: catalogue built, menu woken.
    void ShowMenu() {
        menu->ConvertDataLevels("");
        menuObject->SetActive(true);
        ASSERT_EQ(pp::MenuManager::Singleton, menu);
    }
    // A live copy of template 0 as the level being played.
    LevelRoot* PlayLevel() {
        eng::GameObject* copy = w.Instantiate(*templates[0], eng::Vec3{}, eng::Quat::identity(), &playArea->transform());
        copy->SetActive(true);
        gm->currentLevelObject = copy;
        return copy->GetComponent<LevelRoot>();
    }
};

TEST_F(GameManagerTest, WakeCreatesTheUnlockKeyAndSetsTheFrameRate) {
    const int fps = eng::Application::targetFrameRate;
    const int vsync = eng::QualitySettings::vSyncCount;
    WakeManagers();
    EXPECT_EQ(Prefs::GetInt("LevelActived"), 1);
    EXPECT_EQ(gm->levelActived(), 1);
    EXPECT_EQ(eng::Application::targetFrameRate, 60);
    EXPECT_EQ(eng::QualitySettings::vSyncCount, 0);
    EXPECT_EQ(gm->platform, "Desktop");  // the scene value, kept off the phones
    eng::Application::targetFrameRate = fps;
    eng::QualitySettings::vSyncCount = vsync;

    // A later wake keeps the stored progress.
    Prefs::SetInt("LevelActived", 4);
    {
        eng::World other;  // current while it lives
        eng::GameObject* go = other.CreateGameObject("Managers");
        go->SetActive(false);
        auto* second = go->AddComponent<pp::GameManager>();
        go->SetActive(true);
        EXPECT_EQ(second->levelActived(), 4);
        EXPECT_EQ(pp::GameManager::Singleton, gm) << "the first manager stays the one";
    }
}

struct UnlockCase {
    const char* name;
    const char* typeEvent;
    std::optional<int> levelActived;  // nullopt: as the wake creates it
    std::optional<int> currentLevel;  // nullopt: absent (a fresh install)
    bool menuShown;
    int eventLevels;  // < 0: no event menu
    int wantActived;
    const char* wantLog;  // "" for none
    bool wantError;
};
// Test output shows the case by its name (not its bytes).
void PrintTo(const UnlockCase& c, std::ostream* os) { *os << c.name; }

class UnlockTable : public GameManagerTest, public ::testing::WithParamInterface<UnlockCase> {};

TEST_P(UnlockTable, WinningRaisesTheUnlockKeyWithinTheCatalogue) {
    const UnlockCase& c = GetParam();
    WakeManagers();
    const std::string prefix = c.typeEvent;
    if (c.levelActived) Prefs::SetInt(prefix + "LevelActived", *c.levelActived);
    if (c.currentLevel) Prefs::SetInt(prefix + "CurrentLevel", *c.currentLevel);
    if (c.menuShown) ShowMenu();
    if (c.eventLevels >= 0) {
        auto* events = w.CreateGameObject("EventMenu")->AddComponent<pp::MenuEventManager>();
        for (int i = 0; i < c.eventLevels; ++i) events->eventLevels.push_back(templates[static_cast<std::size_t>(i)]);
        gm->menuEventManager = events;
    }
    gm->typeEvent = c.typeEvent;

    eng::LogCapture log;
    PlayLevel()->Win();
    Seconds(1);

    EXPECT_TRUE(winScreen->activeSelf());
    EXPECT_EQ(Prefs::GetInt(prefix + "LevelActived"), c.wantActived);
    EXPECT_EQ(Prefs::GetInt(prefix + "CurrentLevel"), c.currentLevel.value_or(1)) << "created with 1 when absent";
    if (*c.wantLog) {
        EXPECT_TRUE(c.wantError ? log.ContainsError(c.wantLog) : log.Contains(c.wantLog)) << c.wantLog;
    } else {
        EXPECT_FALSE(log.Contains("Level unlocked"));
    }
    if (!prefix.empty()) {
        EXPECT_EQ(Prefs::GetInt("LevelActived"), 1) << "an event leaves the main key alone";
    }
}

INSTANTIATE_TEST_SUITE_P(
    GameManager, UnlockTable,
    ::testing::Values(
        UnlockCase{"FreshInstall", "", std::nullopt, std::nullopt, true, -1, 2, "Level unlocked: 2", false},
        UnlockCase{"LastLevelStaysAtTheCount", "", 10, 10, true, -1, 10, "", false},
        UnlockCase{"ReplayOfALowerLevel", "", 5, 3, true, -1, 5, "", false},
        UnlockCase{"RandomLevel", "", 10, 11, true, -1, 10, "", false},
        UnlockCase{"NoMenuUnlocksNothing", "", 1, 1, false, -1, 1, "UnlockCurrentLevel: there is no level menu", true},
        UnlockCase{"EventLevel", "Halloween", 2, 2, false, 3, 3, "Level unlocked: 3 (HalloweenLevelActived)", false},
        UnlockCase{"EventAtItsBound", "Halloween", 3, 3, false, 3, 3, "", false},
        UnlockCase{"EventWithoutItsMenu", "Halloween", 1, 1, true, -1, 1, "event 'Halloween' has no event menu", true}),
    [](const ::testing::TestParamInfo<UnlockCase>& i) { return std::string(i.param.name); });

TEST_F(GameManagerTest, TheWinScreenWaitsOnGameTimeAndPausingHoldsIt) {
    WakeManagers();
    ShowMenu();
    Frames(1);  // Start: the music plays and the effect volume is noted
    EXPECT_EQ(music->clip, gm->music);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(gm->initialVolumeSFX(), 1.f);
    sfx->setVolume(0.25f);  // a level turned its effects down
    Prefs::SetInt("CurrentLevel", 1);

    PlayLevel()->Win();
    EXPECT_EQ(Reports(), "Win 2") << "reported at once, with the level number + 1";
    Seconds(0.5);
    EXPECT_FALSE(winScreen->activeSelf());

    sfx->PlayOneShot(gm->audioClipWin);  // a level sound still sounding
    gm->PauseGame();
    EXPECT_EQ(eng::Time::timeScale(), 0.f);
    EXPECT_TRUE(pauseScreen->activeSelf());
    EXPECT_TRUE(sfx->isPaused()) << "the level's sounds are held";
    EXPECT_EQ(sfx->voiceCount(), 2) << "the held sound and the button click";
    Seconds(0.1);  // the click is over; the held sound waits
    Seconds(3);
    EXPECT_FALSE(winScreen->activeSelf()) << "the wait does not run while paused";

    eng::Time::setTimeScale(1);  // the pause screen's resume
    Seconds(0.2);
    EXPECT_FALSE(winScreen->activeSelf());
    Seconds(0.1);
    EXPECT_TRUE(winScreen->activeSelf());
    EXPECT_FLOAT_EQ(sfx->volume(), 1.f) << "the effect volume is put back for the win sound";
    EXPECT_EQ(sfx->voiceCount(), 2) << "the win sound joins the held one";
    EXPECT_TRUE(sfx->isPlaying()) << "a one-shot on the paused source still sounds";
    EXPECT_EQ(Prefs::GetInt("LevelActived"), 2);
}

TEST_F(GameManagerTest, EveryStartRunsTheWholeSequenceAgain) {
    WakeManagers();
    ShowMenu();
    LevelRoot* level = PlayLevel();
    level->Win();
    level->Win();
    Seconds(1);
    EXPECT_EQ(Reports(), "Win 2, Win 2");
    // The first run unlocked level 2; the second then finds 2 unlocked for level 1 and leaves it.
    EXPECT_EQ(Prefs::GetInt("LevelActived"), 2);
}

TEST_F(GameManagerTest, DestroyingTheLevelTakesItOutAtOnceAndEndsItsWin) {
    WakeManagers();
    ShowMenu();
    LevelRoot* level = PlayLevel();
    eng::GameObject* copy = &level->gameObject();
    eng::Ref<eng::GameObject> ref(copy);
    level->Win();
    Seconds(0.3);

    gm->DestroyCurrentLevel();
    EXPECT_FALSE(copy->activeInHierarchy()) << "deactivated in the same frame, before the deferred destroy";
    EXPECT_FALSE(gm->currentLevelObject);
    Frames(1);
    EXPECT_FALSE(ref) << "freed at the end of the frame";
    Seconds(1);
    EXPECT_FALSE(winScreen->activeSelf()) << "the win routine ran on the level and ended with it";
    EXPECT_EQ(Prefs::GetInt("LevelActived"), 1);
}

TEST_F(GameManagerTest, SkipGrantedByTheRewardEndsTheLevelLikeAWin) {
    WakeManagers();
    ShowMenu();
    PlayLevel();
    Prefs::SetInt("CurrentLevel", 1);

    adStack->Open(w);

    // Closed before the reward: nothing changes.
    gm->SkipByRewardAds();
    ASSERT_TRUE(adStack->CloseEarly(w)) << "the rewarded ad was not shown";
    Seconds(1);
    EXPECT_FALSE(gm->isCompleted);
    EXPECT_EQ(Reports(), "");

    gm->SkipByRewardAds();
    ASSERT_TRUE(adStack->Watch(w));
    EXPECT_TRUE(gm->isCompleted);
    EXPECT_EQ(Reports(), "Skip 2, Win 2");
    Seconds(0.7);
    EXPECT_FALSE(winScreen->activeSelf());
    Seconds(0.1);
    EXPECT_TRUE(winScreen->activeSelf());
    EXPECT_EQ(Prefs::GetInt("LevelActived"), 2) << "a skipped level counts as won";

    gm->DeactiveWinState();
    EXPECT_FALSE(gm->isCompleted);
    EXPECT_FALSE(winScreen->activeSelf());
}

TEST_F(GameManagerTest, LeavingTheLevelCancelsASkippedWin) {
    WakeManagers();
    ShowMenu();
    PlayLevel();
    adStack->Open(w);
    gm->SkipByRewardAds();
    ASSERT_TRUE(adStack->Watch(w));
    Seconds(0.3);

    // The pause screen's home and the win screen's buttons do this.
    gm->CancelPendingWin();
    gm->DestroyCurrentLevel();
    Seconds(2);
    EXPECT_FALSE(winScreen->activeSelf()) << "no win screen over the menu";
    EXPECT_EQ(Prefs::GetInt("LevelActived"), 1) << "no late unlock";

    // Without an ad service the skip button does nothing.
    pp::AdsManager* saved = pp::AdsManager::instance;
    pp::AdsManager::instance = nullptr;
    eng::LogCapture log;
    gm->SkipByRewardAds();
    EXPECT_TRUE(log.Contains("SkipByRewardAds: no ad service"));
    pp::AdsManager::instance = saved;
}

}  // namespace
