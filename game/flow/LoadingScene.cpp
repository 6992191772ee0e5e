#include "game/flow/LoadingScene.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/flow/SceneController.h"

namespace pp {

ENG_REFLECT(LoadingScene) {
    r.field("isLoading", &LoadingScene::isLoading);
    r.field("loadingFill", &LoadingScene::loadingFill).required();  // the loading bar's image
    r.field("slideToPlay", &LoadingScene::slideToPlay);
    r.method("LoadingDone", &LoadingScene::LoadingDone);
    r.validator([](const LoadingScene& s, const auto& report) {
        if (s.loadingFill && s.loadingFill->fillAmount() >= 1) report("loadingFill", "must start below 1 (the bar would be full at once)");
    });
}

void LoadingScene::OnEnable() { done_ = false; }

void LoadingScene::LoadingDone() {
    if (auto* sc = SceneController::Singleton) sc->LoadScene("LobbyScene");
    else eng::Debug::LogError("LoadingScene: no SceneController; the lobby cannot be shown");
}

void LoadingScene::Update() {
    if (!loadingFill || done_) return;
    eng::Image& bar = *loadingFill;
    const float dt = eng::Time::deltaTime();
    float f = bar.fillAmount();
    bool full = false;
    if (isLoading) {
        // 0 -> 0.8 in 5 s, then 0.8 -> 1 in 1.5 s: the lobby shows 6.5 s after an empty start.
        if (f < 1) {
            f += f < 0.8f ? dt * 0.8f / 5.f : dt * 0.2f / 1.5f;
            bar.setFillAmount(f);
            f = bar.fillAmount();
        }
        full = f >= 1;
    } else {
        distanceFillAmount_ = 1 - f;
        // Each step is a share of the gap left: at dt 0.05 a fill of 0.5 becomes 0.55. The bar
        // slows as it nears 1, which is why a gap of 0.01 already counts as full.
        bar.setFillAmount(f + (1 - f) * dt * 2);
        full = 1 - bar.fillAmount() <= 0.01f;
    }
    if (full) {
        // Once per showing: the loading screen may sit outside the screen LoadingDone closes.
        done_ = true;
        LoadingDone();
    }
}

}  // namespace pp
