#include "game/flow/LoadingScene.h"

namespace pp {

ENG_REFLECT(LoadingScene) {
    r.field("isLoading", &LoadingScene::isLoading);
    r.field("loadingFill", &LoadingScene::loadingFill);
    r.field("slideToPlay", &LoadingScene::slideToPlay);
    r.method("LoadingDone", &LoadingScene::LoadingDone);
}

void LoadingScene::LoadingDone() {}
void LoadingScene::Update() {}

}  // namespace pp
