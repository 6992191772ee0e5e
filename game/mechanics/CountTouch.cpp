/*
 * Registers its fields for reflection but does no work at run time: value always reads 0, and
 * Start and Update are empty.
 */
#include "game/mechanics/CountTouch.h"

namespace pp {

ENG_REFLECT(CountTouch) {
    r.field("uiObject", &CountTouch::uiObject);
    r.field("tmpCount", &CountTouch::tmpCount);
    r.field("barFill", &CountTouch::barFill);
    r.field("count", &CountTouch::count);
    r.field("isCompleted", &CountTouch::isCompleted);
    r.readonly("value", &CountTouch::value);
}

float CountTouch::value() const { return 0; }
void CountTouch::Start() {}
void CountTouch::Update() {}

}  // namespace pp
