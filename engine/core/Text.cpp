#include "engine/core/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace eng {

namespace {

std::string_view TrimSpaces(std::string_view s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::string ShortestFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (v == 0) return "0";  // also for -0, which reads as plain 0 on screen
    // Plain digits between 1e-5 and 1e15, exponent form ("1E+15", "1E-05")
    // outside: the shortest text that reads back as the same float either way.
    char buf[64];
    const float a = std::fabs(v);
    const bool fixed = a >= 1e-5f && a < 1e15f;
    auto r = std::to_chars(buf, buf + sizeof buf, v, fixed ? std::chars_format::fixed : std::chars_format::scientific);
    std::string out(buf, r.ptr);
    if (!fixed) {
        auto e = out.find('e');
        if (e != std::string::npos) out[e] = 'E';
    }
    return out;
}

std::optional<int> ParseInt(std::string_view s) {
    s = TrimSpaces(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    // Parse the magnitude wide so that INT_MIN ("-2147483648") is accepted.
    long long magnitude = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<float> ParseFloat(std::string_view s) {
    s = TrimSpaces(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;  // "+-1"
    }
    if (s.empty()) return std::nullopt;
    float value = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace eng
