// Medium-rectangle ads below the win card. Entry points the ad stack calls;
// the panels themselves come with the banner/MREC work.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace pp {

class MREC_Controller : public eng::MonoBehaviour {
    ENG_CLASS(MREC_Controller, eng::MonoBehaviour)
public:
    void InitializeMRecAds(std::string unit);
    void ShowMREC();
    void HideMREC();
};

}  // namespace pp
