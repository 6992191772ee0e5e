/*
 * Registers the pager's settings and its paging methods for reflection; the method bodies are
 * empty, so a call to any of them leaves the page and the bar as they are.
 */
#include "game/mechanics/SwipeController.h"

namespace pp {

ENG_REFLECT(SwipeController) {
    r.field("maxPage", &SwipeController::maxPage);
    r.field("pageStep", &SwipeController::pageStep);
    r.field("levelPagesRect", &SwipeController::levelPagesRect);
    r.field("tweenTime", &SwipeController::tweenTime);
    r.field("tweenType", &SwipeController::tweenType);
    r.field("barImages", &SwipeController::barImages);
    r.field("barOpen", &SwipeController::barOpen);
    // Registered read-only, unlike the settings above, so the page index is not set through
    // reflection.
    r.readonly("_currentPage", &SwipeController::currentPage);
    r.method("Next", &SwipeController::Next);
    r.method("Previous", &SwipeController::Previous);
    r.method("MovePage", &SwipeController::MovePage);
}

void SwipeController::Next() {}
void SwipeController::Previous() {}
void SwipeController::MovePage() {}
void SwipeController::OnEndDrag(eng::PointerEventData&) {}
void SwipeController::Awake() {}
void SwipeController::Update() {}
void SwipeController::UpdateBar() {}
void SwipeController::MoveBarOpen() {}

}  // namespace pp
