// What remote configuration hands its served values to, owned here so the ads
// need nothing from the game flow above them: the menus (game/flow) derive
// from these and the remote-configuration components hold references to them.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace pp {

// Takes the served level list (`dataLevels`): the level catalogue.
class LevelListReceiver : public eng::MonoBehaviour {
    ENG_CLASS(LevelListReceiver, eng::MonoBehaviour)
public:
    virtual void ConvertDataLevels(std::string data) = 0;
};

// Shows the ad icons once the served values are in: the event menus.
class AdIconReceiver : public eng::MonoBehaviour {
    ENG_CLASS(AdIconReceiver, eng::MonoBehaviour)
public:
    virtual void SetIconAd() = 0;
};

}  // namespace pp
