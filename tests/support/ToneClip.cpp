/*
 * Computes a sine tone and sends it through a 16-bit WAV encoding in memory to get a clip.
 */
#include "support/ToneClip.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tools/soundgen/AudioFile.h"

namespace testkit {

std::vector<float> ToneSamples(std::size_t count, float amplitude, double radiansPerSample) {
    std::vector<float> s(count);
    for (std::size_t i = 0; i < count; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(radiansPerSample * static_cast<double>(i)));
    return s;
}

std::shared_ptr<eng::AudioClip> ToneClip(double seconds, const std::string& name, int rate) {
    // Rounds to the nearest whole sample: 0.5 s at 8000 Hz gives 4000.
    const auto samples = ToneSamples(static_cast<std::size_t>(std::llround(seconds * rate)));
    std::string error;
    auto clip = eng::AudioClip::FromMemory(soundgen::EncodeWav16(samples, rate), name, error);
    // EXPECT records the failure and goes on, so the null clip still reaches the caller.
    EXPECT_TRUE(clip) << name << ": " << error;
    if (clip) clip->assetName = name;
    return clip;
}

}  // namespace testkit
