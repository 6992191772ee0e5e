// Native ads of the second SDK. Entry points the ad stack calls; the native
// ads themselves come with the native-ads work.
#pragma once

#include "engine/core/Component.h"

namespace pp {

class AdmobManager : public eng::MonoBehaviour {
    ENG_CLASS(AdmobManager, eng::MonoBehaviour)
public:
    static AdmobManager* instance;
    bool isInitAdmob = false;

    void InitNativeData();
    void CheckToLoadNative();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace pp
