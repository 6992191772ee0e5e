#include "game/flow/DataListLevel.h"

namespace pp {

ENG_REFLECT(DataListLevel) { r.field("dataLevels", &DataListLevel::dataLevels); }

std::optional<DataListLevel> DataListLevel::Parse(std::string_view, std::string*) { return std::nullopt; }
std::string DataListLevel::ToText() const { return {}; }

}  // namespace pp
