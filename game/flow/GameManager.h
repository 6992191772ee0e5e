// The persistent game manager: progress keys, the win sequence every level
// ends with, pause and skip, and the level object being played.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace pp {

class MenuEventManager;

class GameManager : public eng::MonoBehaviour {
    ENG_CLASS(GameManager, eng::MonoBehaviour)
public:
    enum class TypeStatus { Start = 0, Win = 1, Replay = 2, Skip = 3 };
    static const char* TypeStatusName(TypeStatus t);  // "Start", "Win", "Replay", "Skip"

    static GameManager* Singleton;

    std::shared_ptr<eng::AudioClip> music;
    std::shared_ptr<eng::AudioClip> audioClipWin;
    eng::Ref<eng::GameObject> uiWinState;   // scene field "UIWinState"
    eng::Ref<eng::GameObject> uiPauseGame;  // scene field "UIPauseGame"
    bool isCompleted = false;
    std::string typeEvent;  // "" for the main levels, else the event's name
    eng::Ref<MenuEventManager> menuEventManager;
    std::string platform = "Desktop";
    eng::Ref<eng::GameObject> currentLevelObject;

    // Run on the level's own component (StartCoroutine(GameManager::Singleton->ActiveWinState())),
    // so the sequence ends with the level object.
    eng::Routine ActiveWinState();
    void UnlockCurrentLevel();
    void PauseGame();
    void SkipByRewardAds();
    void DeactiveWinState();
    // Every path that leaves or replaces a level: deactivate at once, destroy, clear.
    void DestroyCurrentLevel();
    // Stops a win sequence started by a skip (it runs on this persistent object).
    void CancelPendingWin();

    // How many win sequences have started in this run: a level that waits
    // before its own (an ending's sound or delay) sees whether a skip started
    // one meanwhile.
    int winSequencesStarted() const { return winSequencesStarted_; }
    int currentLevel() const { return currentLevel_; }
    int levelActived() const { return levelActived_; }
    float initialVolumeSFX() const { return initialVolumeSFX_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Rule of the win sequence: prefix + "CurrentLevel", created with 1 when absent.
    void ReadCurrentLevel();
    // The reward of a skip was earned.
    void SkipRewarded();

    int currentLevel_ = 0;
    int winSequencesStarted_ = 0;
    int levelActived_ = 0;
    float initialVolumeSFX_ = 1;
    eng::Coroutine winRoutine_;
};

}  // namespace pp

ENG_ENUM(pp::GameManager::TypeStatus, Start, Win, Replay, Skip)
