#include "services/sim/SimAdMob.h"

#include "services/sim/AdHost.h"

namespace svc::sim {

void SimAdMob::Call(const char* op, const std::string& unit) {
    nlohmann::json r{{"svc", "admob"}, {"kind", "call"}, {"op", op}};
    if (!unit.empty()) r["unit"] = unit;
    host_.Record(std::move(r));
}

void SimAdMob::Initialize(std::function<void(const InitializationStatus&)>) { Call("Initialize"); }
void SimAdMob::LoadInterstitial(const std::string& unit,
                                std::function<void(std::shared_ptr<IInterstitialAd>, std::optional<LoadAdError>)>) {
    Call("LoadInterstitial", unit);
}
void SimAdMob::LoadRewarded(const std::string& unit,
                            std::function<void(std::shared_ptr<IRewardedAd>, std::optional<LoadAdError>)>) {
    Call("LoadRewarded", unit);
}
void SimAdMob::CloseFullscreen(bool) {}

}  // namespace svc::sim
