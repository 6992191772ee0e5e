/*
 * Turns floats and integers into text and back with charconv, so the user's locale has no effect.
 * The float writer takes its digits from to_chars and places the decimal point itself, reading the
 * exponent with the integer parser. Both parsers trim spaces, handle the sign and then demand that
 * every remaining character is consumed, returning nullopt otherwise.
 */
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

    // The shortest digits that read back as the same float, from to_chars in
    // exponent form: "d.dddde+XX".
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
    const size_t e = sci.find('e');
    // The exponent text carries a sign and leading zeros, such as "+08" or "-06", which ParseInt
    // accepts.
    const int exponent = ParseInt(sci.substr(e + 1)).value_or(0);
    const bool negative = sci.front() == '-';
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;

    // Exponent form outside [1e-5, 1e15), as "1E+15" and "1E-06".
    if (exponent < -5 || exponent >= 15) {
        std::string out(sci);
        out[e] = 'E';
        return out;
    }
    // Plain digits otherwise, padded with zeros: 123456792.f -> "123456790".
    std::string out = negative ? "-" : "";
    if (exponent < 0) {
        out += "0.";
        // 0.05f arrives as "5e-02": exponent -2 gives one zero after the point, then the digit, so
        // "0.05".
        out.append(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        // Digits before the point: 99.1f is "9.91e+01", so whole is 2 and "991" splits into
        // "99.1".
        const size_t whole = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole);
            out += '.';
            out += digits.substr(whole);
        }
    }
    return out;
}

double FloatForJson(float v) {
    if (!std::isfinite(v)) return static_cast<double>(v);
    char buf[64];
    // Both charconv calls use their default format, so whichever notation to_chars picks is read
    // back here.
    auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest round-trip digits
    double d = 0;
    std::from_chars(buf, r.ptr, d);
    return d;
}

std::optional<int> ParseInt(std::string_view s) {
    s = TrimSpaces(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // from_chars would take a minus sign itself, so demanding a digit here rejects "+-5" and
    // "--5".
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
    // Parse the magnitude wide so that INT_MIN ("-2147483648") is accepted.
    long long magnitude = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    // Parsing stops at the first non-digit, so "12a" leaves the pointer short of the end and
    // fails.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    long long value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<float> ParseFloat(std::string_view s) {
    s = TrimSpaces(s);
    // from_chars does not accept a leading plus, so it is removed first.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;  // "+-1"
    }
    if (s.empty()) return std::nullopt;
    float value = 0;
    // The general format also reads "NaN" and "Infinity", so ShortestFloat's special values parse
    // back.
    auto r = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace eng
