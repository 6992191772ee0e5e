// Generated sound for the audio tests: a sine tone as samples, and as a clip
// decoded from a 16-bit WAV made in memory (no file, no device).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace testkit {

// `count` mono samples of amplitude * sin(radiansPerSample * i).
std::vector<float> ToneSamples(std::size_t count, float amplitude = 0.2f, double radiansPerSample = 0.3);

// A quiet tone `seconds` long at `rate` Hz, named `name` (also its asset
// name, which the audio system reports). A clip that does not decode fails
// the test and returns null.
std::shared_ptr<eng::AudioClip> ToneClip(double seconds, const std::string& name, int rate = 8000);

}  // namespace testkit
