#include "game/mechanics/Touchable.h"

namespace pp {

ENG_REFLECT(Touchable) {
    r.field("playingPage", &Touchable::playingPage);
    r.field("completedPage", &Touchable::completedPage);
    r.field("completedSprite", &Touchable::completedSprite);
    r.field("isCompleted", &Touchable::isCompleted);
}

void Touchable::ActiveCompletedPage() {}
void Touchable::ActiveCompletedSprite() {}
void Touchable::Update() {}

}  // namespace pp
