// Link seam: the entry points the ad stack calls, with no behaviour; the MREC
// work replaces this file.
#include "game/ads/MREC_Controller.h"

namespace pp {

ENG_REFLECT(MREC_Controller) {}

void MREC_Controller::InitializeMRecAds(std::string) {}
void MREC_Controller::ShowMREC() {}
void MREC_Controller::HideMREC() {}

}  // namespace pp
