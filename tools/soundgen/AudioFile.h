// Encoders for rendered sounds: 16-bit PCM WAV and Ogg Vorbis.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

// Mono 16-bit PCM WAV of `samples` (-1..1, clipped).
std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int sampleRate);

// Mono Ogg Vorbis at `quality` (-0.1..1). The stream's serial is fixed, so
// the same sound always gives the same bytes. False with `error` on failure.
bool EncodeOggVorbis(const std::vector<float>& samples, int sampleRate, float quality, std::vector<uint8_t>& out,
                     std::string& error);

// Writes the whole file through a temporary name, so a reader (or a build
// that was stopped) never sees half a file.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace soundgen
