/*
 * Holds and evaluates a time-sorted list of Hermite keys, and converts it to and from JSON.
 * Evaluate searches the list by bisection, so each way of filling it keeps time order: the
 * constructor sorts, AddKey inserts at the sorted place, and FromJson refuses keys that step back
 * in time. Reading goes from FromJson through ReadKey to ReadNumber, each adding its part of the
 * location to the error, such as "keys[2]" and then ".time". A stepped segment is carried as a
 * non-finite tangent in memory and as the string "step" in JSON.
 */
#include "engine/anim/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Text.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// A tangent written as "step" is the non-finite slope that holds a segment.
constexpr const char* kStep = "step";

// One number member of a key: `what` names it in the error.
bool ReadNumber(const Json& j, const std::string& what, float& out, std::string& error, bool tangent) {
    // Only tangents may be "step". Any other string, or "step" given as a time or value, falls
    // through to the number check and fails there.
    if (tangent && j.is_string() && j.get<std::string>() == kStep) {
        out = std::numeric_limits<float>::infinity();
        return true;
    }
    if (!j.is_number()) {
        error = what + ": expected a number" + (tangent ? std::string(" or \"step\"") : std::string()) + ", found " + DescribeJson(j);
        return false;
    }
    const double d = j.get<double>();
    // Tested as a double before the cast, because converting a value outside float's range is
    // undefined. A key value of 1e39 is refused here rather than becoming infinity, which in a
    // tangent would mean "step".
    if (!std::isfinite(d) || std::fabs(d) > 3.4e38) {
        error = what + ": " + DescribeJson(j) + " is not a finite single-precision number";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

bool ReadKey(const Json& j, const std::string& where, Keyframe& k, std::string& error) {
    if (j.is_array()) {
        if (j.size() != 2 && j.size() != 4) {
            error = where + ": expected [time, value] or [time, value, inTangent, outTangent], found " +
                    std::to_string(j.size()) + " numbers";
            return false;
        }
        static const char* const kNames[] = {"time", "value", "inTangent", "outTangent"};
        float* slots[] = {&k.time, &k.value, &k.inTangent, &k.outTangent};
        // The array position selects both the slot and the rule: indices 2 and 3 are tangents and
        // may be "step". A failure can leave k partly filled, so the caller drops it.
        for (std::size_t i = 0; i < j.size(); ++i)
            if (!ReadNumber(j[i], where + "." + kNames[i], *slots[i], error, i >= 2)) return false;
        return true;
    }
    if (!j.is_object()) {
        error = where + ": expected a key {\"time\", \"value\", ...} or [time, value], found " + DescribeJson(j);
        return false;
    }
    for (const auto& [name, v] : j.items()) {
        float* slot = name == "time"         ? &k.time
                      : name == "value"      ? &k.value
                      : name == "inTangent"  ? &k.inTangent
                      : name == "outTangent" ? &k.outTangent
                                             : nullptr;
        if (!slot) {
            error = where + ": unknown member '" + name + "' (a key has time, value, inTangent, outTangent)";
            return false;
        }
        if (!ReadNumber(v, where + "." + name, *slot, error, slot == &k.inTangent || slot == &k.outTangent)) return false;
    }
    // Checked after the loop because the members may come in any order. Missing tangents keep the
    // 0 that Keyframe starts with.
    if (!j.contains("time") || !j.contains("value")) {
        error = where + ": a key needs both \"time\" and \"value\"";
        return false;
    }
    return true;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys at the same time keep the order they were given in. That order decides which
    // value a jump starts from and which it ends on.
    std::stable_sort(keys_.begin(), keys_.end(), ByTime);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float dt = t1 - t0;
    // The same slope on both sides makes the cubic a straight line: from (0, 0) to (2, 1) it is
    // 0.5, and at time 1 the result is 0.5. Equal times get slope 0 instead of a division by zero.
    const float slope = dt != 0 ? (v1 - v0) / dt : 0.f;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN fails both range tests below, and the search would then return end(), which must not be
    // dereferenced.
    if (std::isnan(time)) return keys_.front().value;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The first key after `time`; it exists and is not the first key.
    auto hi = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (!(dt > 0)) return k1.value;
    // One non-finite tangent on either side is enough to hold the whole segment; the value changes
    // only when time reaches k1. It also keeps infinity out of the polynomial.
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Cubic Hermite weights over s in [0, 1). The tangents are slopes per second, so they are
    // scaled by dt to match s. With flat tangents from 0 to 1, s = 0.25 gives h01 = 0.1875 -
    // 0.03125 = 0.15625.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int AnimationCurve::AddKey(Keyframe k) {
    auto it = std::upper_bound(keys_.begin(), keys_.end(), k, ByTime);
    it = keys_.insert(it, k);
    return static_cast<int>(it - keys_.begin());
}

bool AnimationCurve::FromJson(const Json& j, AnimationCurve& out, std::string& error) {
    if (!j.is_array()) {
        error = "expected an array of keys, found " + DescribeJson(j);
        return false;
    }
    std::vector<Keyframe> keys;
    keys.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string where = "keys[" + std::to_string(i) + "]";
        Keyframe k;
        if (!ReadKey(j[i], where, k, error)) return false;
        // Equal times pass, since two keys at one time form a jump. Only a step backwards is an
        // error.
        if (!keys.empty() && k.time < keys.back().time) {
            error = where + ".time: " + ShortestFloat(k.time) + " comes before the previous key's " +
                    ShortestFloat(keys.back().time) + " (keys are in time order)";
            return false;
        }
        keys.push_back(k);
    }
    out.keys_ = std::move(keys);
    return true;
}

void AnimationCurve::ToJson(Json& out) const {
    // JSON has no infinity, so any non-finite tangent is written as "step" and reads back as
    // positive infinity.
    auto tangent = [](float t) { return std::isfinite(t) ? Json(FloatForJson(t)) : Json(kStep); };
    Json arr = Json::array();
    for (const Keyframe& k : keys_) {
        // The short form loses nothing, because ReadKey leaves tangents that are not given at 0.
        if (k.inTangent == 0 && k.outTangent == 0)
            arr.push_back({FloatForJson(k.time), FloatForJson(k.value)});
        else
            arr.push_back({FloatForJson(k.time), FloatForJson(k.value), tangent(k.inTangent), tangent(k.outTangent)});
    }
    out = std::move(arr);
}

bool AnimationCurve::operator==(const AnimationCurve& o) const {
    // The four-iterator form also compares the lengths. Infinite tangents of the same sign compare
    // equal, so stepped keys match.
    return std::equal(keys_.begin(), keys_.end(), o.keys_.begin(), o.keys_.end(), [](const Keyframe& a, const Keyframe& b) {
        return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent;
    });
}

}  // namespace eng
