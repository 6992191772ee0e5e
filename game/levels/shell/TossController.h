// The shell game: a ball is shown under one cup, the cups swap in passes of
// rising difficulty, and the player picks the cup that hides the ball.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/text/TextLabel.h"
#include "game/levels/LevelController.h"
#include "game/levels/shell/DataDifficulty.h"

namespace pp {

class Tossable;

class TossController : public LevelController {
    ENG_CLASS(TossController, LevelController)
public:
    std::vector<eng::Ref<eng::Transform>> objects;  // the cups; objects[targetIndex] hides the ball
    std::vector<DataDifficulty> dataDifficulties;   // one per pass
    eng::Ref<eng::Transform> marker;                // the ball
    float height = 2;
    int targetIndex = 0;
    eng::Ref<eng::TextLabel> countWinTMP;           // "passes won/passes"
    std::shared_ptr<eng::AudioClip> pickAudioClip;

    // Two different cup indices, the first one the target's about half the time.
    std::pair<int, int> GetTwoDifferentRandomNumbers();

    bool onChooseTime() const { return onChooseTime_; }
    bool isPlaying() const { return isPlaying_; }
    bool isSwapping() const { return isSwapping_; }
    int currentIndex() const { return currentIndex_; }

    void Start() override;
    void Update() override;

protected:
    // The game has no pause gate, and its win comes out of the judging routine:
    // a finish refused in the frame a pause begins would never come again.
    bool FinishesWhilePaused() const override { return true; }

private:
    eng::Routine WaitPlaying();
    eng::Routine SwapPositions(int a, int b, float duration);
    eng::Routine CheckWin();

    bool CupsAtRest() const;
    bool TryPick();
    void UpdateLabel();
    void LoadPass(int pass);
    void PlaceMarker();
    void ShowMarker(bool shown);
    // Why the level cannot play (empty when it can).
    std::string SetupError() const;

    eng::Ref<Tossable> chooser_;
    bool isSwapping_ = false;
    bool onChooseTime_ = false;
    int count_ = 0;
    int currentIndex_ = 0;
    float swapTime_ = 1;
    int index_ = 0;
    bool isPlaying_ = false;
    eng::Ref<eng::SpriteRenderer> spriteRendererMarker_;
    bool broken_ = false;  // set up wrongly: logged once, never swaps
};

}  // namespace pp
