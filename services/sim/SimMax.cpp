#include "services/sim/SimMax.h"

#include "services/sim/AdHost.h"

namespace svc::sim {

void SimMax::Call(const char* op, const std::string& unit) {
    nlohmann::json r{{"svc", "max"}, {"kind", "call"}, {"op", op}};
    if (!unit.empty()) r["unit"] = unit;
    host_.Record(std::move(r));
}

void SimMax::SetSdkInitializedCallback(std::function<void(const SdkConfiguration&)>) { Call("SetSdkInitializedCallback"); }
void SimMax::InitializeSdk() { Call("InitializeSdk"); }
void SimMax::ShowCmpForExistingUser(std::function<void(const std::optional<std::string>&)>) { Call("ShowCmpForExistingUser"); }
void SimMax::SetAppOpenListener(MaxAdListener) { Call("SetAppOpenListener"); }
void SimMax::SetInterstitialListener(MaxAdListener) { Call("SetInterstitialListener"); }
void SimMax::SetRewardedListener(MaxAdListener) { Call("SetRewardedListener"); }
void SimMax::SetBannerListener(MaxAdListener) { Call("SetBannerListener"); }
void SimMax::LoadAppOpenAd(const std::string& unit) { Call("LoadAppOpenAd", unit); }
bool SimMax::IsAppOpenAdReady(const std::string&) { return false; }
void SimMax::ShowAppOpenAd(const std::string& unit) { Call("ShowAppOpenAd", unit); }
void SimMax::LoadInterstitial(const std::string& unit) { Call("LoadInterstitial", unit); }
bool SimMax::IsInterstitialReady(const std::string&) { return false; }
void SimMax::ShowInterstitial(const std::string& unit) { Call("ShowInterstitial", unit); }
void SimMax::LoadRewardedAd(const std::string& unit) { Call("LoadRewardedAd", unit); }
bool SimMax::IsRewardedAdReady(const std::string&) { return false; }
void SimMax::ShowRewardedAd(const std::string& unit) { Call("ShowRewardedAd", unit); }
void SimMax::CreateBanner(const std::string& unit, BannerPosition) { Call("CreateBanner", unit); }
void SimMax::SetBannerExtraParameter(const std::string& unit, const std::string&, const std::string&) {
    Call("SetBannerExtraParameter", unit);
}
void SimMax::ShowBanner(const std::string& unit) { Call("ShowBanner", unit); }
float SimMax::GetScreenDensity() { return 1; }
void SimMax::CloseFullscreen(bool) {}
void SimMax::AnswerConsent(bool) {}

}  // namespace svc::sim
