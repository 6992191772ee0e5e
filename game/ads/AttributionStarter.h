// Starts the attribution service when its object is enabled: the ad
// placements activate this inactive object once remote configuration turns
// attribution on. The token is a placeholder of the simulated service and is
// never logged in the clear.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace pp {

class AttributionStarter : public eng::MonoBehaviour {
    ENG_CLASS(AttributionStarter, eng::MonoBehaviour)
public:
    std::string appToken = "simtok";
    std::string environment = "sandbox";  // "sandbox" or "production"

    bool started() const { return started_; }

    void OnEnable() override;

private:
    bool started_ = false;
};

// The token as logs may show it: all but the last two characters masked.
std::string MaskToken(const std::string& token);

}  // namespace pp
