#include "engine/core/Random.h"

#include <chrono>
#include <mutex>

namespace eng {

namespace {

struct Xorshift128 {
    uint32_t x = 0, y = 0, z = 0, w = 0;

    void Seed(uint32_t seed) {
        // Each word is one step of a Knuth multiplicative LCG from the seed;
        // the state is never all zero because the increment is 1.
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    uint32_t Next() {
        uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

struct RandomState {
    std::mutex mutex;
    Xorshift128 gen;
    RandomState() {
        auto now = std::chrono::system_clock::now().time_since_epoch().count();
        auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
        gen.Seed(static_cast<uint32_t>(now) ^ static_cast<uint32_t>(static_cast<uint64_t>(now) >> 32) ^
                 static_cast<uint32_t>(tick));
    }
};

RandomState& State() {
    static RandomState s;
    return s;
}

// [0, 1] with both ends reachable: 23 random bits over their maximum.
float UnitInclusive(uint32_t bits) { return static_cast<float>(bits & 0x7FFFFFu) / 8388607.0f; }

}  // namespace

void Random::InitState(uint32_t seed) {
    RandomState& s = State();
    std::lock_guard lock(s.mutex);
    s.gen.Seed(seed);
}

uint32_t Random::NextUInt() {
    RandomState& s = State();
    std::lock_guard lock(s.mutex);
    return s.gen.Next();
}

int Random::Range(int minIncl, int maxExcl) {
    if (maxExcl <= minIncl) return minIncl;
    // The span can exceed INT_MAX (e.g. INT_MIN..INT_MAX), so work unsigned.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExcl) - static_cast<int64_t>(minIncl));
    uint32_t offset = NextUInt() % span;
    return static_cast<int>(static_cast<int64_t>(minIncl) + offset);
}

float Random::value() { return UnitInclusive(NextUInt()); }

float Random::Range(float minIncl, float maxIncl) {
    float t = value();
    // Exact at both ends (t = 0 gives min, t = 1 gives max); the clamp keeps
    // rounding in the middle from stepping a hair outside the bounds.
    float v = (1.0f - t) * minIncl + t * maxIncl;
    float lo = minIncl < maxIncl ? minIncl : maxIncl;
    float hi = minIncl < maxIncl ? maxIncl : minIncl;
    return v < lo ? lo : (v > hi ? hi : v);
}

Vec2 Random::insideUnitCircle() {
    for (;;) {
        float x = Range(-1.0f, 1.0f);
        float y = Range(-1.0f, 1.0f);
        if (x * x + y * y <= 1.0f) return {x, y};
    }
}

}  // namespace eng
