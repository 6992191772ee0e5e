// Entry points the ad stack calls; filled in by the MREC work (creating,
// placing, showing and hiding the medium rectangle). No behaviour yet.
#include "game/ads/MREC_Controller.h"

#include "engine/core/Log.h"

namespace pp {

ENG_REFLECT(MREC_Controller) {}

void MREC_Controller::InitializeMRecAds(std::string unit) {
    eng::Debug::Log("MREC_Controller: MREC unit '" + unit + "' noted (no MREC panels in this build)");
}
void MREC_Controller::ShowMREC() {}
void MREC_Controller::HideMREC() {}

}  // namespace pp
