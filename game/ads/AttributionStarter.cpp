/*
 * Starts the attribution service the first time the component is enabled and logs that start with
 * the token masked. started_ is set before the service is called and stays set, so later enables
 * return early.
 */
#include "game/ads/AttributionStarter.h"

#include "engine/core/Log.h"
#include "services/Services.h"

namespace pp {

ENG_REFLECT(AttributionStarter) {
    r.field("appToken", &AttributionStarter::appToken).required();  // the attribution token
    r.field("environment", &AttributionStarter::environment);
    r.validator([](const AttributionStarter& a, const auto& report) {
        if (a.environment != "sandbox" && a.environment != "production")
            report("environment", "must be \"sandbox\" or \"production\", not '" + a.environment + "'");
    });
}

std::string MaskToken(const std::string& token) {
    // Tokens of one or two characters are masked whole, since the visible tail would be all of
    // them; "simtok" becomes "****ok".
    if (token.size() <= 2) return std::string(token.size(), '*');
    return std::string(token.size() - 2, '*') + token.substr(token.size() - 2);
}

// Started once per component: enabling the object again does not restart it.
void AttributionStarter::OnEnable() {
    if (started_) return;
    started_ = true;
    eng::Debug::Log("Attribution: start (token " + MaskToken(appToken) + ", " + environment + ")");
    svc::Services::adjust().Start({appToken, environment});
}

}  // namespace pp
