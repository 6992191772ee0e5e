#include "game/ads/AdsManager.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/text/TextLabel.h"
#include "engine/text/UIText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace pp {

AdsManager* AdsManager::instance = nullptr;

namespace {

bool CallsMethod(const eng::GameObject& root, const char* method) {
    for (auto* b : root.GetComponentsInChildren<eng::Button>(true))
        for (const auto& call : b->onClick.persistentCalls)
            if (call.method == method) return true;
    return false;
}

bool ShowsTestMark(const eng::GameObject& root) {
    for (auto* t : root.GetComponentsInChildren<eng::UIText>(true))
        if (t->text().find("TEST AD") != std::string::npos) return true;
    for (auto* t : root.GetComponentsInChildren<eng::TextLabel>(true))
        if (t->text().find("TEST AD") != std::string::npos) return true;
    return false;
}

}  // namespace

ENG_REFLECT(AdsManager) {
    r.field("rewardPrompt", &AdsManager::rewardPrompt);
    r.method("AcceptReward", &AdsManager::AcceptReward);
    r.method("DeclineReward", &AdsManager::DeclineReward);
    r.validator([](const AdsManager& a, const auto& report) {
        if (!a.rewardPrompt) {
            report("rewardPrompt", "the rewarded test prompt is not set");
            return;
        }
        const eng::GameObject& p = *a.rewardPrompt;
        if (p.activeSelf()) report("rewardPrompt", "'" + p.path() + "' must be inactive until a rewarded video is asked for");
        if (auto* c = p.GetComponent<eng::Canvas>(); !c) report("rewardPrompt", "'" + p.path() + "' must carry a Canvas");
        else if (c->sortingOrder < 100) report("rewardPrompt", "'" + p.path() + "' must draw above every screen (sortingOrder 100 or more)");
        if (!ShowsTestMark(p)) report("rewardPrompt", "'" + p.path() + "' must show a \"TEST AD\" label");
        if (!CallsMethod(p, "AcceptReward")) report("rewardPrompt", "'" + p.path() + "' needs a button calling AcceptReward");
        if (!CallsMethod(p, "DeclineReward")) report("rewardPrompt", "'" + p.path() + "' needs a button calling DeclineReward");
    });
}

const char* AdsManager::PositionName(PositionAds p) {
    const char* n = eng::EnumTraits<PositionAds>::info().NameOf(static_cast<int64_t>(p));
    return n ? n : "?";
}

void AdsManager::Awake() {
    if (instance && instance != this) {
        eng::Debug::Log("AdsManager: a second ad manager removes its object '" + gameObject().path() + "'");
        eng::Destroy(&gameObject());
        return;
    }
    instance = this;
    if (rewardPrompt) rewardPrompt->SetActive(false);
}

void AdsManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AdsManager::ShowInterstial(PositionAds position) {
    const char* name = PositionName(position);
    requests_.push_back({"interstitial", name, eng::Time::realtimeAsDouble()});
    eng::Debug::Log(std::string("Ads: interstitial requested at '") + name + "' (stand-in, none shown)");
}

void AdsManager::ShowRewardVideo(std::function<void()> done) {
    requests_.push_back({"rewarded", "", eng::Time::realtimeAsDouble()});
    if (pendingReward_) eng::Debug::Log("Ads: rewarded video requested; it replaces the pending request");
    else eng::Debug::Log("Ads: rewarded video requested (stand-in: test prompt shown)");
    pendingReward_ = std::move(done);
    if (rewardPrompt) rewardPrompt->SetActive(true);
    else eng::Debug::LogError("AdsManager: no rewardPrompt; the rewarded request waits for AcceptReward or DeclineReward");
}

void AdsManager::AcceptReward() {
    if (rewardPrompt) rewardPrompt->SetActive(false);
    if (!pendingReward_) {
        eng::Debug::Log("Ads: no rewarded request to accept");
        return;
    }
    // Taken out first: the reward may ask for another video.
    std::function<void()> done = std::move(pendingReward_);
    pendingReward_ = nullptr;
    eng::Debug::Log("Ads: reward granted (test prompt accepted)");
    done();
}

void AdsManager::DeclineReward() {
    if (rewardPrompt) rewardPrompt->SetActive(false);
    if (!pendingReward_) return;
    pendingReward_ = nullptr;
    eng::Debug::Log("Ads: rewarded video closed without a reward");
}

}  // namespace pp
