#include "game/ads/AdsManager.h"

namespace pp {

AdsManager* AdsManager::instance = nullptr;

ENG_REFLECT(AdsManager) {
    r.field("rewardPrompt", &AdsManager::rewardPrompt);
    r.method("AcceptReward", &AdsManager::AcceptReward);
    r.method("DeclineReward", &AdsManager::DeclineReward);
}

const char* AdsManager::PositionName(PositionAds) { return ""; }
void AdsManager::ShowInterstial(PositionAds) {}
void AdsManager::ShowRewardVideo(std::function<void()>) {}
void AdsManager::AcceptReward() {}
void AdsManager::DeclineReward() {}
void AdsManager::Awake() {}
void AdsManager::OnDestroy() {}

}  // namespace pp
