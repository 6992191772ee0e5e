// Number text: shortest float text and whole-string parsing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "engine/core/Text.h"

using namespace eng;

// Checks two opposite conversions against fixed tables: floats to their shortest text, and whole
// strings to int or float. A refused string comes back as an empty optional, so a failure can't be
// mistaken for a parsed zero. The random test chains both directions and expects the starting
// float again.
TEST(ShortestFloat, Cases) {
    struct Case { float value; const char* text; };
    // The rows sit on both sides of the switch to exponent form: 1e14 is written out in digits and
    // 1e15 is not, 0.00001 stays plain and 0.000001 becomes 1E-06.
    const Case cases[] = {
        {99.1f, "99.1"}, {3.0f, "3"}, {-0.5f, "-0.5"}, {0.0f, "0"}, {-0.0f, "0"}, {1234.5f, "1234.5"}, {-0.00125f, "-0.00125"},
        {0.1f, "0.1"}, {1.0f / 3.0f, "0.33333334"}, {16777216.0f, "16777216"},
        {123456789.0f, "123456790"}, {1e14f, "100000000000000"}, {1e15f, "1E+15"},
        {-3.4028235e38f, "-3.4028235E+38"}, {0.00001f, "0.00001"}, {0.000001f, "1E-06"},
        {std::numeric_limits<float>::infinity(), "Infinity"}, {-std::numeric_limits<float>::infinity(), "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortestFloat(c.value), c.text);
}

TEST(ShortestFloat, ReadsBackAsTheSameFloat) {
    std::mt19937 gen(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bits, not a random range, spread the samples over the exponents and both signs.
        float v = std::bit_cast<float>(static_cast<uint32_t>(gen()));
        // Zero is skipped because -0.0f prints as "0", which loses the sign bit compared below.
        if (!std::isfinite(v) || v == 0) continue;
        auto back = ParseFloat(ShortestFloat(v));
        ASSERT_TRUE(back.has_value()) << ShortestFloat(v);
        ASSERT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(v)) << ShortestFloat(v);
    }
}

TEST(ParseInt, Cases) {
    struct Case { const char* text; std::optional<int> value; };
    const Case cases[] = {
        {"42", 42}, {"  -7 ", -7}, {"+5", 5}, {"007", 7}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int>::min()}, {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt}, {"99999999999999999999999", std::nullopt},
        {"", std::nullopt}, {"  ", std::nullopt}, {"-", std::nullopt}, {"4x", std::nullopt},
        {"1.0", std::nullopt}, {"--1", std::nullopt}, {"+-1", std::nullopt}, {"0x10", std::nullopt},
        {"1 2", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseFloat, Cases) {
    struct Case { const char* text; std::optional<float> value; };
    // 1e50 is well-formed but beyond the float range of about 3.4e38, so it is refused instead of
    // becoming infinity.
    const Case cases[] = {
        {"99.1", 99.1f}, {" -0.5 ", -0.5f}, {"1e3", 1000.0f}, {"+2", 2.0f}, {".5", 0.5f}, {"3", 3.0f},
        {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"", std::nullopt}, {"1e50", std::nullopt},
        {"+-1", std::nullopt}, {"2f", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseFloat(c.text), c.value) << '"' << c.text << '"';
}
