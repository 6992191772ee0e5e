// The full-screen native ad. Entry points the ad stack calls; the ad itself
// comes with the native-ads work (until then it is never enabled).
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace pp {

class NativeFull : public eng::MonoBehaviour {
    ENG_CLASS(NativeFull, eng::MonoBehaviour)
public:
    static NativeFull* instance;
    bool isShowing = false;
    bool isInitAdmob = false;

    void InitData(std::string config);
    void ShowNativeFull();
    void ActiveNA();
    void DestroyNativeFull();
    bool configEnabled() const { return false; }

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace pp
