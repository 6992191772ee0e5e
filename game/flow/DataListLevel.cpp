#include "game/flow/DataListLevel.h"

#include <nlohmann/json.hpp>

#include "engine/scene/JsonRecords.h"

namespace pp {

ENG_REFLECT(DataListLevel) { r.field("dataLevels", &DataListLevel::dataLevels); }

std::optional<DataListLevel> DataListLevel::Parse(std::string_view text, std::string* error) {
    std::string reason;
    std::optional<DataListLevel> list = eng::FromJson<DataListLevel>(text, {.error = &reason});
    if (!list) {
        // The reason stays empty for the text "null": no list, and nothing wrong with it.
        if (error) *error = reason;
        return std::nullopt;
    }
    // A record without the member reads as an empty list; the catalogue needs
    // to tell "no list" from "an empty list", so look for the member itself.
    const eng::Json doc = eng::Json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("dataLevels") || doc["dataLevels"].is_null()) {
        if (error) *error = "the text has no \"dataLevels\" list";
        return std::nullopt;
    }
    if (error) error->clear();
    return list;
}

std::string DataListLevel::ToText() const { return eng::ToJson(*this); }

}  // namespace pp
