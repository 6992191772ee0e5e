// JSON text <-> plain records (ENG_RECORD), through the reflection tables.
//
//   struct LevelEntry { ENG_RECORD(LevelEntry) int id = 0; std::string name; };
//   auto e = eng::FromJson<LevelEntry>(R"({"id": 3})");   // name keeps its default
//   std::string text = eng::ToJson(*e);                    // {"id":3,"name":""}
//
// Reading: missing members keep their defaults, unknown members are ignored,
// wrong value types fail. `caseInsensitive` matches member names without
// regard to case; the keys of a std::map<std::string, V> member are always
// kept exactly as written. The text `null` reads as no value (nullopt).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Reflection.h"

namespace eng {

struct JsonReadOptions {
    bool caseInsensitive = false;
    // When set, receives the reason reading failed ("" after success or null).
    std::string* error = nullptr;
};

namespace detail {
enum class JsonReadResult { Value, Null, Failed };
JsonReadResult ReadRecordText(std::string_view text, const ValueType& type, void* dst, const JsonReadOptions& opts);
std::string WriteRecordText(const ValueType& type, const void* src, int indent);

template <class T>
concept ReflectedRecord = requires { T::StaticType(); } && !std::is_base_of_v<Object, T>;
}  // namespace detail

template <class T>
std::optional<T> FromJson(std::string_view text, JsonReadOptions opts = {}) {
    static_assert(detail::ReflectedRecord<T>, "FromJson reads plain records declared with ENG_RECORD");
    T value{};
    if (detail::ReadRecordText(text, ValueTypeOf<T>(), &value, opts) != detail::JsonReadResult::Value) return std::nullopt;
    return value;
}

// Exact member names in declaration order. `indent` < 0: one line.
template <class T>
std::string ToJson(const T& value, int indent = -1) {
    static_assert(detail::ReflectedRecord<T>, "ToJson writes plain records declared with ENG_RECORD");
    return detail::WriteRecordText(ValueTypeOf<T>(), &value, indent);
}

}  // namespace eng
