// A float over time made of Hermite keys (time, value, in and out tangents).
// Outside its keys the curve holds the first or last value (clamped wrap).
// Clips animate float properties with it, and text can be bent along one.
//
// JSON form (a scene field, a clip curve): an array of keys, each either
//   {"time": 0, "value": 1, "inTangent": 0, "outTangent": 0}   (tangents default 0)
// or the short form [time, value] / [time, value, inTangent, outTangent].
// Times are finite and in non-decreasing order; two keys at one time make a jump.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Reflection.h"

namespace eng {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per second) arriving at and leaving the key. A non-finite
    // tangent (JSON "step") makes the segment it belongs to hold its start value.
    float inTangent = 0;
    float outTangent = 0;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);  // sorted by time here

    // Straight line from (t0, v0) to (t1, v1); clamped outside.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
    // Flat tangents at both ends: a smooth start and stop.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    int length() const { return static_cast<int>(keys_.size()); }
    // Inserts in time order (after keys at the same time); returns its index.
    int AddKey(Keyframe k);
    // Time of the first and last key; 0 for an empty curve.
    float startTime() const { return keys_.empty() ? 0.f : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0.f : keys_.back().time; }

    // Reads the JSON form. On failure `error` says which key and member is wrong
    // ("keys[2].time: expected a number, found \"a\"") and `out` is unchanged.
    static bool FromJson(const Json& j, AnimationCurve& out, std::string& error);
    void ToJson(Json& out) const;

    bool operator==(const AnimationCurve& o) const;

private:
    std::vector<Keyframe> keys_;
};

template <>
struct ValueTraits<AnimationCurve> {
    static bool FromJson(const Json& j, AnimationCurve& c, std::string& error) { return AnimationCurve::FromJson(j, c, error); }
    static void ToJson(const AnimationCurve& c, Json& j) { c.ToJson(j); }
};

}  // namespace eng
