// The level catalogue as stored and served: {"dataLevels":[{...},...]}.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/DataLevel.h"

namespace pp {

struct DataListLevel {
    ENG_RECORD(DataListLevel)
    std::vector<DataLevel> dataLevels;

    bool HasValue() const { return !dataLevels.empty(); }
    // nullopt for "null" (error left empty), an unparsable text or a text
    // without the list (error set to the reason).
    static std::optional<DataListLevel> Parse(std::string_view text, std::string* error = nullptr);
    std::string ToText() const;  // one line, member order kept
};

}  // namespace pp
