// The game's own sounds, rendered from their recipes: the lengths the game
// relies on (the tick's one-second cadence, the music's bar grid) and loops
// that join without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Files.h"
#include "tools/soundgen/Recipe.h"
#include "tools/soundgen/Synth.h"

namespace {

soundgen::Rendered RenderRecipe(const std::string& file, bool& loop) {
    std::string error;
    auto recipe = soundgen::ParseRecipe(testkit::ReadFile(std::string(PP_RECIPE_DIR) + "/" + file), file, error);
    EXPECT_TRUE(recipe) << error;
    soundgen::Rendered out;
    if (recipe) {
        loop = recipe->loop;
        EXPECT_TRUE(soundgen::Render(*recipe, out, error)) << error;
    }
    return out;
}

TEST(GameSounds, LengthsAndSeamlessLoops) {
    const struct {
        const char* file;
        double seconds;  // expected length
        double tolerance;
    } cases[] = {
        {"sfx_click.json", 0.025, 0.001},
        {"sfx_pop.json", 0.03, 0.001},
        {"sfx_tock.json", 0.04, 0.001},
        {"sfx_tick.json", 1.0, 0.001},  // replayed whenever free: one tick-tock a second
        {"sfx_chime.json", 0.8, 0.001},
        {"sfx_tada.json", 0.9, 0.001},
        {"sfx_win.json", 1.2, 0.001},
        {"mus_main.ogg.json", 32 * 60.0 / 112, 0.001},  // 8 bars of 4/4 at 112 bpm
        {"mus_event.ogg.json", 32 * 60.0 / 128, 0.001},  // 8 bars of 4/4 at 128 bpm
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        bool loop = false;
        const soundgen::Rendered r = RenderRecipe(c.file, loop);
        ASSERT_GT(r.sampleRate, 0);
        const auto& s = r.samples;
        ASSERT_GT(s.size(), 2u);
        EXPECT_NEAR(double(s.size()) / r.sampleRate, c.seconds, c.tolerance);
        const bool music = std::string(c.file).rfind("mus_", 0) == 0;
        EXPECT_EQ(loop, music);
        if (!loop) continue;
        // No click where the loop wraps: the jump from the last sample to the
        // first is no bigger than the loud steps inside the music.
        std::vector<float> steps;
        for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        EXPECT_LE(std::abs(s.front() - s.back()), steps[steps.size() * 99 / 100]);
        // Even loudness: no second of the loop is near silent (a track that ends early).
        for (std::size_t from = 0; from + r.sampleRate <= s.size(); from += r.sampleRate) {
            double sum = 0;
            for (std::size_t i = from; i < from + r.sampleRate; ++i) sum += double(s[i]) * s[i];
            EXPECT_GT(std::sqrt(sum / r.sampleRate), 0.05) << "second " << from / r.sampleRate;
        }
    }
}

}  // namespace
