// Entry points of the seasonal event menu used by the shared game flow. The
// event levels themselves are not part of this build: the calls log that.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/ads/RemoteConfigReceivers.h"

namespace pp {

class MenuEventManager : public AdIconReceiver {
    ENG_CLASS(MenuEventManager, AdIconReceiver)
public:
    std::vector<eng::Ref<eng::GameObject>> eventLevels;

    void OpenEventLevel(int level);
    void ReloadEventLevel(int level);
    void SetIconAd() override;
};

}  // namespace pp
