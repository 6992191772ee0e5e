/*
 * Registers the tap level's targets, sounds and flags for reflection; its methods do no work.
 */
#include "game/mechanics/TouchController.h"

namespace pp {

ENG_REFLECT(TouchController) {
    r.field("touchables", &TouchController::touchables);
    r.field("timeDelaySoundCompleted", &TouchController::timeDelaySoundCompleted);
    r.field("audioClipCompleted", &TouchController::audioClipCompleted);
    r.field("audioClipTouch", &TouchController::audioClipTouch);
    r.field("isCanVibrate", &TouchController::isCanVibrate);
    r.field("isCompleted", &TouchController::isCompleted);
}

void TouchController::TouchObject() {}
void TouchController::CheckCompleted() {}
void TouchController::Update() {}
// The co_return is what makes this a coroutine: without it the body would return no Routine.
eng::Routine TouchController::PlayAudioCompleted() { co_return; }

}  // namespace pp
