/*
 * Checks the followers' lock flags every frame and finishes the level the first time they are all
 * set together.
 */
#include "game/levels/slider/StateManager.h"

#include <string>

namespace pp {

ENG_REFLECT(StateManager) {
    r.field("dragToDrags", &StateManager::dragToDrags);
    r.field("dragToRotations", &StateManager::dragToRotations);
    r.validator([](const StateManager& s, const auto& report) {
        for (std::size_t i = 0; i < s.dragToDrags.size(); ++i)
            if (!s.dragToDrags[i]) report("dragToDrags", "entry " + std::to_string(i) + " is empty");
        for (std::size_t i = 0; i < s.dragToRotations.size(); ++i)
            if (!s.dragToRotations[i]) report("dragToRotations", "entry " + std::to_string(i) + " is empty");
    });
}

// Empty entries are skipped, so they never block the win.
bool StateManager::IsCompleted() const {
    for (const eng::Ref<DragToDrag>& d : dragToDrags)
        if (d && !d->isCompleted) return false;
    for (const eng::Ref<DragToRotation>& d : dragToRotations)
        if (d && !d->isCompleted) return false;
    return true;
}

void StateManager::Update() {
    // A follower can unlock again, so the flags are read afresh until the win starts; after that
    // _isCheck prevents a second Finish.
    if (_isCheck || !IsCompleted()) return;
    Finish();
    _isCheck = true;
}

}  // namespace pp
