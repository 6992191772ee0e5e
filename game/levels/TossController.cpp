/*
 * Exposes the controller's settings to reflection as fields and four more values as read-only
 * entries under underscore names. Start and Update have empty bodies and the three routines finish
 * without waiting, so none of them moves an object or ends the level.
 */
#include "game/levels/TossController.h"

#include "game/levels/Tossable.h"

namespace pp {

ENG_REFLECT(TossController) {
    r.field("objects", &TossController::objects);
    r.field("dataDifficulties", &TossController::dataDifficulties);
    r.field("marker", &TossController::marker);
    r.field("height", &TossController::height);
    r.field("targetIndex", &TossController::targetIndex);
    r.field("countWinTMP", &TossController::countWinTMP);
    r.field("pickAudioClip", &TossController::pickAudioClip);
    r.field("isCompleted", &TossController::isCompleted);
    r.readonly("_onChooseTime", &TossController::onChooseTime);
    r.readonly("_isPlaying", &TossController::isPlaying);
    r.readonly("_isSwapping", &TossController::isSwapping);
    r.readonly("_currentIndex", &TossController::currentIndex);
}

std::pair<int, int> TossController::GetTwoDifferentRandomNumbers() { return {0, 1}; }
void TossController::Start() {}
void TossController::Update() {}
// The bare co_return is what makes each of these empty bodies a coroutine that yields an
// eng::Routine.
eng::Routine TossController::WaitPlaying() { co_return; }
eng::Routine TossController::SwapPositions(int, int, float) { co_return; }
eng::Routine TossController::CheckWin() { co_return; }

}  // namespace pp
