/*
 * Checks AnimationCurve in isolation, without a world or an animator: evaluation, key order, and
 * the JSON forms it reads and writes. The evaluation and bad-JSON tests run tables of cases, and a
 * failing row prints its name or its JSON. The good-JSON test goes through the scene value reader
 * and the curve's own FromJson, so the two paths have to agree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/scene/Serialize.h"

using namespace eng;

namespace {

struct EvalCase {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
};

TEST(AnimationCurve, EvaluatesHermiteSegmentsAndClampsOutside) {
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 4);
    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // (0,0) leaving with slope 4, (1,0) arriving with slope -4: h10 + h11 terms only.
    const AnimationCurve bump({{0, 0, 0, 4}, {1, 0, -4, 0}});
    // An infinite outgoing tangent turns a segment into a step, so just before the next key, at
    // 0.99, the value is still 1 and not near 3.
    const AnimationCurve stepped({{0, 1, 0, inf}, {1, 3, 0, 0}});
    // Two keys share time 1, so the segment between them has no length. Time 1.5 must use the
    // later of the two, which gives 5.
    const AnimationCurve jump({{0, 0, 0, 0}, {1, 1, 0, 0}, {1, 5, 0, 0}, {2, 5, 0, 0}});
    // The bump at 0.5 has h10 = 0.125 and h11 = -0.125, so 4 * 0.125 + -4 * -0.125 = 1.
    const EvalCase cases[] = {
        {"linear inside", linear, 0.5f, 1.f},
        {"linear before the first key", linear, -3.f, 0.f},
        {"linear after the last key", linear, 9.f, 4.f},
        {"linear at the last key", linear, 2.f, 4.f},
        {"flat tangents at a quarter (3s^2 - 2s^3)", smooth, 0.25f, 0.15625f},
        {"flat tangents half-way", smooth, 0.5f, 0.5f},
        {"tangents alone shape a bump", bump, 0.5f, 1.f},
        {"an infinite tangent holds the segment", stepped, 0.99f, 1.f},
        {"two keys at one time jump", jump, 1.5f, 5.f},
        {"single key everywhere", AnimationCurve({{3, 7, 0, 0}}), -1.f, 7.f},
        {"empty curve", AnimationCurve(), 1.f, 0.f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurve, AddKeyKeepsTimeOrder) {
    AnimationCurve c;
    c.AddKey({2, 20, 0, 0});
    c.AddKey({0, 0, 0, 0});
    // AddKey returns the index where the key landed: time 1 goes between 0 and 2, although it was
    // added last.
    EXPECT_EQ(c.AddKey({1, 10, 0, 0}), 1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c.keys()[0].time, 0);
    EXPECT_EQ(c.keys()[2].time, 2);
    EXPECT_FLOAT_EQ(c.Evaluate(1), 10);
}

TEST(AnimationCurve, JsonFormsRoundTripThroughTheSceneValueReader) {
    // The keys mix the object form with the array form [time, value, in, out]. "step" stands for
    // an infinite tangent.
    const Json j = Json::parse(R"([ {"time": 0, "value": 1}, [0.5, 2, 0, "step"], [1, 3, -1.5, 0] ])");
    AnimationCurve c;
    ReadContext ctx;
    ASSERT_TRUE(ReadValue(ValueTypeOf<AnimationCurve>(), j, &c, ctx)) << ctx.errors.front().message;
    ASSERT_EQ(c.length(), 3);
    EXPECT_TRUE(std::isinf(c.keys()[1].outTangent));
    EXPECT_FLOAT_EQ(c.keys()[2].inTangent, -1.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.75f), 2.f);  // held by the step

    // JSON has no number for infinity, so the step has to survive the round trip in another form.
    const Json written = WriteValue(ValueTypeOf<AnimationCurve>(), &c);
    AnimationCurve back;
    std::string err;
    ASSERT_TRUE(AnimationCurve::FromJson(written, back, err)) << err;
    EXPECT_TRUE(back == c) << written.dump();
}

TEST(AnimationCurve, BadJsonNamesTheKeyAndMember) {
    struct Case {
        const char* json;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"time": 0})", "expected an array of keys"},
        {R"([[0, 1], [1]])", "keys[1]: expected [time, value]"},
        {R"([{"time": 0}])", "keys[0]: a key needs both"},
        {R"([{"time": 0, "value": 1, "slope": 2}])", "keys[0]: unknown member 'slope'"},
        {R"([[0, "a"]])", "keys[0].value: expected a number, found \"a\""},
        {R"([[1, 0], [0.5, 1]])", "keys[1].time: 0.5 comes before the previous key's 1"},
        {R"([[0, 0, "step", 0]])", ""},  // accepted: "step" is a tangent
        {R"([["step", 0]])", "keys[0].time: expected a number, found \"step\""},
    };
    for (const auto& c : cases) {
        // Starts with two keys so that a failed read which cleared or partly filled the curve
        // would change its length.
        AnimationCurve out = AnimationCurve::Linear(0, 0, 1, 1);
        std::string err;
        const bool ok = AnimationCurve::FromJson(Json::parse(c.json), out, err);
        // An empty expected text marks JSON that must be accepted.
        if (*c.expected == 0) {
            EXPECT_TRUE(ok) << c.json << ": " << err;
            continue;
        }
        EXPECT_FALSE(ok) << c.json;
        EXPECT_NE(err.find(c.expected), std::string::npos) << c.json << " gave: " << err;
        EXPECT_EQ(out.length(), 2) << "a failed read leaves the curve as it was";
    }
}

}  // namespace
