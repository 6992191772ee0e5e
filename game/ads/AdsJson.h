// Reads the ad documents served by remote configuration: an empty or "null"
// text is no document; anything that does not parse into the record is
// malformed (with the reason).
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/JsonRecords.h"

namespace pp {

enum class JsonDoc { Empty, NoObject, Malformed, Value };

template <class T>
JsonDoc ReadAdsJson(std::string_view text, T& out, std::string* error = nullptr) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return JsonDoc::Empty;
    std::string why;
    auto v = eng::FromJson<T>(text, {.caseInsensitive = true, .error = &why});
    if (v) {
        out = std::move(*v);
        return JsonDoc::Value;
    }
    if (why.empty()) return JsonDoc::NoObject;  // "null"
    if (error) *error = why;
    return JsonDoc::Malformed;
}

}  // namespace pp
