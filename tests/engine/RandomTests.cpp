// The seeded generator and the engine's range rules.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "engine/core/Random.h"

using namespace eng;

TEST(Random, SeedFixesTheStreamOnEveryMachine) {
    // xorshift128 from the seed's LCG words, computed independently of this code.
    Random::InitState(42);
    // Fixed numbers pin the algorithm itself; comparing two runs would only show that it repeats.
    const uint32_t expected[] = {4076870683u, 2922739962u, 1700172395u, 2620808347u, 1864723394u};
    for (uint32_t e : expected) EXPECT_EQ(Random::NextUInt(), e);

    auto draw = [] {
        std::vector<float> v;
        // Alternates integer and float draws, so the comparison covers both kinds taken from one
        // stream.
        for (int i = 0; i < 50; ++i) v.push_back(i % 2 ? Random::Range(-10.f, 10.f) : static_cast<float>(Random::Range(0, 100)));
        return v;
    };
    Random::InitState(7);
    auto a = draw();
    Random::InitState(7);
    EXPECT_EQ(draw(), a);
    Random::InitState(8);
    EXPECT_NE(draw(), a);
}

TEST(Random, IntegerRangeExcludesTheUpperBoundAndGivesMinWhenEmpty) {
    Random::InitState(1);
    struct Case { int min, max; };
    for (Case c : {Case{0, 0}, Case{5, 5}, Case{5, 3}, Case{-2, -9}}) EXPECT_EQ(Random::Range(c.min, c.max), c.min);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 1), 0);

    std::array<int, 6> seen{};
    for (int i = 0; i < 6000; ++i) {
        int v = Random::Range(-3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 3);
        // Shifts -3..2 to the indexes 0..5.
        ++seen[v + 3];
    }
    // 6000 draws over 6 values give 1000 each; the margin of 150 is about five standard
    // deviations.
    for (int n : seen) EXPECT_NEAR(n, 1000, 150);  // every value, about equally often

    for (int i = 0; i < 1000; ++i) {
        // The span is 2^32 - 1, which overflows int, so it has to be computed in an unsigned or
        // wider type.
        int v = Random::Range(INT_MIN, INT_MAX);  // a span wider than int
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, FloatRangesStayWithinBothBounds) {
    Random::InitState(3);
    struct Case { float a, b; };
    // Covers reversed bounds (10, -10) and equal ones, where only that one value is possible.
    for (Case c : {Case{-10, 10}, Case{-180, 180}, Case{10, -10}, Case{0.97f, 0.97f}, Case{1e-3f, 2e-3f}}) {
        float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
        double sum = 0;
        for (int i = 0; i < 5000; ++i) {
            float v = Random::Range(c.a, c.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
            sum += v;
        }
        // The mean must be within 5% of the width from the middle; 1e-6 leaves room for rounding
        // when the width is 0.
        EXPECT_NEAR(sum / 5000, (lo + hi) / 2.0, (hi - lo) * 0.05 + 1e-6);
    }
    for (int i = 0; i < 5000; ++i) {
        float v = Random::value();
        ASSERT_GE(v, 0.f);
        ASSERT_LE(v, 1.f);
    }
}

TEST(Random, InsideUnitCircleCoversTheDisc) {
    Random::InitState(5);
    int quadrants[4] = {}, outerRing = 0;
    for (int i = 0; i < 4000; ++i) {
        Vec2 p = Random::insideUnitCircle();
        ASSERT_LE(p.x * p.x + p.y * p.y, 1.f);
        // x adds 1 and y adds 2, giving one index from 0 to 3 per quadrant.
        ++quadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)];
        if (p.sqrMagnitude() > 0.25f) ++outerRing;  // 3/4 of the area lies outside radius 0.5
    }
    for (int q : quadrants) EXPECT_NEAR(q, 1000, 150);
    // 4000 * 3/4 = 3000. Picking the radius evenly would crowd the centre and give about 2000.
    EXPECT_NEAR(outerRing, 3000, 200);
}
