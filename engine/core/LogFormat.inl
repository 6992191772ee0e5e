#pragma once

#include <sstream>
#include <type_traits>

#include "engine/core/Text.h"

namespace eng {

namespace detail {
template <class A>
std::string ToLogText(const A& a) {
    if constexpr (std::is_same_v<A, bool>) return a ? "True" : "False";
    else if constexpr (std::is_floating_point_v<A>) return ShortestFloat(static_cast<float>(a));
    else if constexpr (std::is_convertible_v<const A&, std::string_view>) return std::string(std::string_view(a));
    else {
        std::ostringstream s;
        s << a;
        return s.str();
    }
}
}  // namespace detail

template <class... A>
std::string Format(std::string_view pattern, const A&... args) {
    return Format(pattern, std::vector<std::string>{detail::ToLogText(args)...});
}

}  // namespace eng
