// Sound clips: a WAV or OGG (Vorbis) file under the assets folder. The
// length comes from the file's own data (WAV samples, the Vorbis stream's
// last granule position), never from a sound device, so the logical clock of
// the sources is the same with and without one. The file's bytes are kept so
// a mixer opened later can decode them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Asset.h"

namespace eng {

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetClass = "AudioClip";
    enum class Format { Wav, Ogg };

    // Seconds of sound.
    float length() const { return static_cast<float>(lengthSeconds_); }
    double lengthSeconds() const { return lengthSeconds_; }
    int frequency() const { return frequency_; }  // sample frames per second
    int channels() const { return channels_; }
    int64_t samples() const { return samples_; }  // sample frames
    Format format() const { return format_; }
    const std::vector<uint8_t>& fileData() const { return data_; }

    // Reads a WAV or OGG file held in memory. On failure: null, and `error`
    // names `what` (a file or asset name) and the fault.
    static std::shared_ptr<AudioClip> FromMemory(std::vector<uint8_t> bytes, const std::string& what, std::string& error);
    static std::shared_ptr<AudioClip> FromFile(const std::string& path, std::string& error);

    // The decoded form an output made of this clip (the mixer's chunk), kept
    // with the clip so it is decoded once and freed with it. `generation`
    // tells which opening of the output it belongs to.
    struct Decoded {
        std::shared_ptr<void> data;
        uint64_t generation = 0;
        bool failed = false;  // decoding was tried for this generation and failed
    };
    Decoded& decoded() const { return decoded_; }

private:
    std::vector<uint8_t> data_;
    double lengthSeconds_ = 0;
    int frequency_ = 0;
    int channels_ = 0;
    int64_t samples_ = 0;
    Format format_ = Format::Wav;
    mutable Decoded decoded_;
};

}  // namespace eng
