#include "game/flow/UIWinState.h"

namespace pp {

ENG_REFLECT(UIWinState) {
    r.field("menuObject", &UIWinState::menuObject);
    r.method("LoadHome", &UIWinState::LoadHome);
    r.method("NextLevel", &UIWinState::NextLevel);
    r.method("ReloadCurrentLevel", &UIWinState::ReloadCurrentLevel);
}

void UIWinState::LoadHome() {}
void UIWinState::NextLevel() {}
void UIWinState::ReloadCurrentLevel() {}

}  // namespace pp
