// Number text in the engine's conventions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Shortest text that reads back as the same float: 99.1f -> "99.1", 3.0f -> "3".
std::string ShortestFloat(float v);
// The double whose JSON text is the float's shortest form (0.1f -> 0.1, not
// 0.10000000149011612). Non-finite values pass through unchanged.
double FloatForJson(float v);
// Whole-string integer parse (optional sign, digits, surrounding spaces allowed); nullopt otherwise.
std::optional<int> ParseInt(std::string_view s);
std::optional<float> ParseFloat(std::string_view s);

}  // namespace eng
