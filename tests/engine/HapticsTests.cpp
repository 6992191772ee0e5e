// The desktop haptics facility: answers from the setting, plays only when
// haptics are supported, counts plays and logs them when no device rumbles.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"

namespace eng {
namespace {

// Runs the static Haptics functions through a table of support settings and through out-of-range
// values, reading the outcome back from the play counter and a captured log. Support flags, play
// count and the headless flag are process-wide, so the fixture zeroes the count and forces
// headless before a test, then restores the saved flag and turns support back on afterwards.
class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        wasHeadless_ = Application::isHeadless;
        Application::isHeadless = true;  // no device is probed: the log line stands in
        Haptics::ResetCount();
    }
    void TearDown() override {
        // The settings table ends with both flags false, which would keep patterns from playing in
        // whatever test runs next in this process.
        Haptics::SetSupport(true, true);
        Haptics::ResetCount();
        Application::isHeadless = wasHeadless_;
    }
    bool wasHeadless_ = false;
};

TEST_F(HapticsTest, SupportSettingDecidesTheAnswersAndWhetherPatternsPlay) {
    const struct {
        bool haptics, advanced;
        bool supports, meetsAdvanced;
        int played;
    } cases[] = {
        {true, true, true, true, 1},
        {true, false, true, false, 1},
        {false, true, false, false, 0},  // advanced haptics need haptics
        {false, false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.haptics) + std::to_string(c.advanced));
        Haptics::SetSupport(c.haptics, c.advanced);
        Haptics::ResetCount();
        EXPECT_EQ(Haptics::SupportsHaptics(), c.supports);
        EXPECT_EQ(Haptics::MeetsAdvancedRequirements(), c.meetsAdvanced);
        // Declared inside the loop, so a row that expects no line searches its own capture and not
        // an earlier row's.
        LogCapture log;
        Haptics::PlayConstant(0.1f, 0.1f, 0.1f);
        EXPECT_EQ(Haptics::playCount(), c.played);
        EXPECT_EQ(log.Contains("Haptics: constant pattern amplitude 0.1, frequency 0.1, 0.1 s (no haptic device)"),
                  c.played == 1);
    }
}

TEST_F(HapticsTest, OutOfRangeValuesAreClampedInTheLogLine) {
    LogCapture log;
    // 3 is cut to the upper bound 1, while NaN and the negative duration both become 0. NaN
    // deserves its own argument because ordered comparisons with it are false, so a plain min/max
    // clamp may let it through.
    Haptics::PlayConstant(3.f, std::numeric_limits<float>::quiet_NaN(), -1.f);
    Haptics::PlayConstant(0.5f, 1.f, 0.25f);
    EXPECT_EQ(Haptics::playCount(), 2);
    EXPECT_TRUE(log.Contains("amplitude 1, frequency 0, 0 s")) << (log.lines().empty() ? "" : log.lines()[0].text);
    EXPECT_TRUE(log.Contains("amplitude 0.5, frequency 1, 0.25 s"));
    Haptics::ResetCount();
    EXPECT_EQ(Haptics::playCount(), 0);
}

}  // namespace
}  // namespace eng
