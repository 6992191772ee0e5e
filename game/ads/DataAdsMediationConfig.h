// The mediation document: unit ids of both ad SDKs and the second SDK's
// price floors per format. Members are read without regard to case.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace pp {

struct StructID {
    ENG_RECORD(StructID)
    std::string Id;
    float Value = 0;  // floor, per mille of the first SDK's price
};

struct DataAdmobAutoFloor {
    ENG_RECORD(DataAdmobAutoFloor)
    std::vector<StructID> ListManualID;
    std::string IdHi;
    std::string IdMe;
};

struct DataAdsMediationConfig {
    ENG_RECORD(DataAdsMediationConfig)
    std::string IdFA, IdRW, IdBN, IdMRec, IdOpenAds;
    int PosMRec = 0;
    DataAdmobAutoFloor DataAdmobAutoFloorFA, DataAdmobAutoFloorRW, DataAdmobAutoFloorBN;
    std::vector<StructID> ListManualIDFA, ListManualIDRW, ListManualIDBN;  // read, not used
    std::vector<StructID> ListIDAddValueFA, ListIDAddValueRW, ListIDAddValueBN;
    float TimeDelayLoad = 0;
    float ValueAdd = 0;
};

}  // namespace pp
