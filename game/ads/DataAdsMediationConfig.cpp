/*
 * Registers the members of the mediation document with reflection, under the names the document
 * uses for them.
 */
#include "game/ads/DataAdsMediationConfig.h"

namespace pp {

// One id with its value; the lists in both records below are made of these.
ENG_REFLECT(StructID) {
    r.field("Id", &StructID::Id);
    r.field("Value", &StructID::Value);
}

ENG_REFLECT(DataAdmobAutoFloor) {
    r.field("ListManualID", &DataAdmobAutoFloor::ListManualID);
    r.field("IdHi", &DataAdmobAutoFloor::IdHi);
    r.field("IdMe", &DataAdmobAutoFloor::IdMe);
}

// The quoted names are the document's keys, so renaming a C++ member must leave its string as it
// is. ListManualIDFA, ListManualIDRW and ListManualIDBN are separate from the ListManualID inside
// each DataAdmobAutoFloor.
ENG_REFLECT(DataAdsMediationConfig) {
    using D = DataAdsMediationConfig;
    r.field("IdFA", &D::IdFA);
    r.field("IdRW", &D::IdRW);
    r.field("IdBN", &D::IdBN);
    r.field("IdMRec", &D::IdMRec);
    r.field("IdOpenAds", &D::IdOpenAds);
    r.field("PosMRec", &D::PosMRec);
    r.field("DataAdmobAutoFloorFA", &D::DataAdmobAutoFloorFA);
    r.field("DataAdmobAutoFloorRW", &D::DataAdmobAutoFloorRW);
    r.field("DataAdmobAutoFloorBN", &D::DataAdmobAutoFloorBN);
    r.field("ListManualIDFA", &D::ListManualIDFA);
    r.field("ListManualIDRW", &D::ListManualIDRW);
    r.field("ListManualIDBN", &D::ListManualIDBN);
    r.field("ListIDAddValueFA", &D::ListIDAddValueFA);
    r.field("ListIDAddValueRW", &D::ListIDAddValueRW);
    r.field("ListIDAddValueBN", &D::ListIDAddValueBN);
    r.field("TimeDelayLoad", &D::TimeDelayLoad);
    r.field("ValueAdd", &D::ValueAdd);
}

}  // namespace pp
