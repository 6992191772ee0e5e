// Wins a slider level once every follower, sliding and turning, is locked
// (at once for empty lists).
#pragma once

#include <vector>

#include "game/levels/LevelController.h"
#include "game/levels/slider/DragToDrag.h"
#include "game/levels/slider/DragToRotation.h"

namespace pp {

class StateManager : public LevelController {
    ENG_CLASS(StateManager, LevelController)
public:
    std::vector<eng::Ref<DragToDrag>> dragToDrags;
    std::vector<eng::Ref<DragToRotation>> dragToRotations;
    bool _isCheck = false;  // the win has been started

    bool IsCompleted() const;
    void Update() override;

protected:
    // No gate: the followers also lock while the game is paused.
    bool FinishesWhilePaused() const override { return true; }
};

}  // namespace pp
