/*
 * Runs the course of a level around its play: pausing, skipping for a rewarded ad, the win
 * sequence, unlocking the next level and removing the level object. A win or a granted skip goes
 * through ActiveWinState(), which reports the win, waits, shows the win card and may call
 * UnlockCurrentLevel(). Progress itself is stored by LevelProgress under typeEvent, where an empty
 * text means the main levels; currentLevel_ and levelActived_ are copies that have to be read
 * again before they are relied on.
 */
#include "game/flow/GameManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/ads/AdsManager.h"
#include "game/ads/FirebaseEvent.h"
#include "game/flow/AudioManager.h"
#include "game/flow/LevelProgress.h"
#include "game/flow/MenuEventManager.h"
#include "game/flow/MenuManager.h"
#include "game/flow/UIPauseGame.h"
#include "game/flow/UIWinState.h"
#include "game/flow/VibrateController.h"

namespace pp {

GameManager* GameManager::Singleton = nullptr;

ENG_REFLECT(GameManager) {
    r.field("music", &GameManager::music);
    r.field("audioClipWin", &GameManager::audioClipWin);
    r.field("UIWinState", &GameManager::uiWinState).required();
    r.field("UIPauseGame", &GameManager::uiPauseGame).required();
    r.field("isCompleted", &GameManager::isCompleted);
    r.field("typeEvent", &GameManager::typeEvent);
    r.field("menuEventManager", &GameManager::menuEventManager);
    r.field("platform", &GameManager::platform);
    r.readonly("_currentLevel", &GameManager::currentLevel);
    r.readonly("_levelActived", &GameManager::levelActived);
    r.readonly("_initialVolumeSFX", &GameManager::initialVolumeSFX);
    r.method("UnlockCurrentLevel", &GameManager::UnlockCurrentLevel);
    r.method("PauseGame", &GameManager::PauseGame);
    r.method("SkipByRewardAds", &GameManager::SkipByRewardAds);
    r.method("DeactiveWinState", &GameManager::DeactiveWinState);
    // The win and pause screens are driven through their components.
    r.validator([](const GameManager& gm, const auto& report) {
        if (gm.uiWinState && !gm.uiWinState->GetComponent<UIWinState>())
            report("UIWinState", "object '" + gm.uiWinState->path() + "' has no UIWinState component");
        if (gm.uiPauseGame && !gm.uiPauseGame->GetComponent<UIPauseGame>())
            report("UIPauseGame", "object '" + gm.uiPauseGame->path() + "' has no UIPauseGame component");
    });
}

// These texts are sent as the status in level reports, so changing one changes what is reported.
const char* GameManager::TypeStatusName(TypeStatus t) {
    switch (t) {
        case TypeStatus::Start: return "Start";
        case TypeStatus::Win: return "Win";
        case TypeStatus::Replay: return "Replay";
        case TypeStatus::Skip: return "Skip";
    }
    return "Unknown";
}

void GameManager::Awake() {
    eng::QualitySettings::vSyncCount = 0;
    eng::Application::targetFrameRate = 60;
    eng::SceneSingleton<GameManager>::Claim(Singleton, *this);
    levelActived_ = LevelProgress::EnsureLevelActived(typeEvent);
    // A phone build overwrites the scene's platform value, which goes into the level reports sent
    // below.
    switch (eng::Application::platform()) {
        case eng::Application::Platform::Android: platform = "Android"; break;
        case eng::Application::Platform::IPhone: platform = "IOS"; break;
        case eng::Application::Platform::Desktop: break;  // keeps the scene value
    }
}

// AudioManager sets its Singleton in its own Awake, so it is looked up here and not in this
// class's Awake.
void GameManager::Start() {
    AudioManager* audio = AudioManager::Singleton;
    if (!audio) return;
    // Remembered so that ActiveWinState() can put the effects back to this volume before the win
    // clip, whatever was set in between.
    if (audio->SFXSource) initialVolumeSFX_ = audio->SFXSource->volume();
    if (audio->musicSource) {
        audio->musicSource->clip = music;
        audio->musicSource->Play();
    }
}

void GameManager::OnDestroy() {
    eng::SceneSingleton<GameManager>::Release(Singleton, *this);
}

void GameManager::ReadCurrentLevel() {
    currentLevel_ = LevelProgress::EnsureCurrentLevel(typeEvent);
}

eng::Routine GameManager::ActiveWinState() {
    // Runs on a level's component; the game manager may in principle be gone
    // when the wait ends (world teardown), so it is held by a weak reference.
    eng::Ref<GameManager> self(this);
    // Counts sequences begun, not finished: one cancelled during the wait below stays counted.
    ++winSequencesStarted_;
    ReadCurrentLevel();
    // The stored index is sent plus one, so currentLevel_ 4 is reported as level 5.
    FirebaseEvent::LevelStatus(platform, currentLevel_ + 1, TypeStatusName(TypeStatus::Win));
    if (VibrateController* vibrate = VibrateController::Singleton) vibrate->Vibrate();

    co_await eng::WaitForSeconds{0.75f};
    // After the wait no member may be touched before this check, since the coroutine can outlive
    // the manager.
    if (!self) co_return;

    if (uiWinState) uiWinState->SetActive(true);
    if (AudioManager* audio = AudioManager::Singleton) {
        if (audio->SFXSource) audio->SFXSource->setVolume(initialVolumeSFX_);
        audio->PlaySFX(audioClipWin);
    }
    // Both values are read afresh, as the stored progress can have changed during the wait.
    ReadCurrentLevel();
    levelActived_ = LevelProgress::LevelActived(typeEvent, 1);
    // Only finishing the newest open level opens another: with levelActived_ 5, finishing index 5
    // unlocks, while replaying index 2 leaves progress alone.
    if (levelActived_ == currentLevel_) UnlockCurrentLevel();
}

// Refreshes levelActived_, then finds the upper bound for the unlock: the catalogue's level count
// for main levels, the size of the event menu's list for an event. Without the menu that gives the
// bound it logs an error and leaves the stored progress unchanged.
void GameManager::UnlockCurrentLevel() {
    levelActived_ = LevelProgress::LevelActived(typeEvent, 0);
    int bound = 0;
    if (typeEvent.empty()) {
        if (!MenuManager::Singleton) {
            eng::Debug::LogError("UnlockCurrentLevel: there is no level menu to bound the unlock; nothing unlocked");
            return;
        }
        bound = MenuManager::Singleton->levelCount();
    } else {
        if (!menuEventManager) {
            eng::Debug::LogError("UnlockCurrentLevel: event '" + typeEvent +
                                 "' has no event menu to bound the unlock; nothing unlocked");
            return;
        }
        bound = static_cast<int>(menuEventManager->eventLevels.size());
    }
    const std::optional<int> unlocked = LevelProgress::UnlockNext(typeEvent, bound);
    // No value means nothing was unlocked, and levelActived_ keeps what was read at the top.
    if (!unlocked) return;
    levelActived_ = *unlocked;
    if (typeEvent.empty()) eng::Debug::Log(eng::Format("Level unlocked: {0}", levelActived_));
    else eng::Debug::Log(eng::Format("Level unlocked: {0} ({1})", levelActived_, LevelProgress::LevelActivedKey(typeEvent)));
}

void GameManager::PauseGame() {
    eng::Time::setTimeScale(0);
    if (uiPauseGame) uiPauseGame->SetActive(true);
    if (AudioManager* audio = AudioManager::Singleton) {
        // Only the effects are paused here; the music source is left as it is.
        if (audio->SFXSource) audio->SFXSource->Pause();
        audio->ClickButton();
    }
}

void GameManager::SkipByRewardAds() {
    AdsManager* ads = AdsManager::instance;
    if (!ads) {
        eng::Debug::Log("SkipByRewardAds: no ad service; the level is not skipped");
        return;
    }
    // The callback holds a weak reference, so a reward that arrives after the manager is gone does
    // nothing.
    ads->ShowRewardVideo([self = eng::Ref<GameManager>(this)] {
        if (self) self->SkipRewarded();
    });
}

// Runs once the reward is granted. A skipped level yields two reports, Skip from here and Win from
// ActiveWinState(), and it can unlock the next level just as a win does.
void GameManager::SkipRewarded() {
    ReadCurrentLevel();
    FirebaseEvent::LevelStatus(platform, currentLevel_ + 1, TypeStatusName(TypeStatus::Skip));
    // Set before the pause card closes, so that BackKey::Decide() answers None instead of Pause
    // while the win card is awaited.
    isCompleted = true;
    if (uiPauseGame)
        if (auto* pause = uiPauseGame->GetComponent<UIPauseGame>()) pause->ExitPauseUI();
    // No guard, as for a won level: a second skip runs a second sequence.
    winRoutine_ = StartCoroutine(ActiveWinState());
}

// Clears the flag together with the card; if isCompleted stayed true, the back key would not pause
// the next level.
void GameManager::DeactiveWinState() {
    isCompleted = false;
    if (uiWinState) uiWinState->SetActive(false);
}

void GameManager::DestroyCurrentLevel() {
    if (eng::GameObject* level = currentLevelObject.get()) {
        // Deactivating first takes the old copy's colliders and updates out at
        // once; the deferred destroy alone would keep them for the rest of the frame.
        level->SetActive(false);
        level->world().Destroy(level);
    }
    // Drops the reference at once, so later checks in this frame do not find the object still
    // waiting to be destroyed.
    currentLevelObject = nullptr;
}

// Stops sequences before their wait ends, so no win card appears and nothing is unlocked; the Win
// report has already gone out by then. A sequence started on a level's own component is not
// reached from here.
void GameManager::CancelPendingWin() {
    // The only routines on this object are win sequences started by a skip;
    // stopping them all also covers a skip granted twice.
    if (attached()) StopAllCoroutines();
    winRoutine_ = {};
}

}  // namespace pp
