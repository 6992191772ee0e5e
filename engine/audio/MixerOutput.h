// The SDL_mixer device as an audio output. One per process, shared by the
// worlds that use it and closed when the last one lets go. Each voice gets a
// mixer channel of its own; a channel remembers which voice owns it, so a
// voice the mixer finished early (its clock runs a little apart from the
// engine's) never stops or changes the next voice on that channel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"

struct Mix_Chunk;

namespace eng {

class MixerOutput final : public AudioOutput {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 48;  // voices that can sound at once

    // The open device, opening it when no one holds it. Null with `error`
    // set when there is no sound device.
    static std::shared_ptr<MixerOutput> Acquire(std::string& error);
    // The device if it is open now (no attempt to open it).
    static std::shared_ptr<MixerOutput> Current();

    ~MixerOutput() override;
    MixerOutput(const MixerOutput&) = delete;
    MixerOutput& operator=(const MixerOutput&) = delete;

    VoiceId Start(const std::shared_ptr<AudioClip>& clip, float gain, bool loop) override;
    void SetGain(VoiceId voice, float gain) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;

    // The mixer channel a voice sounds on, -1 when it has none (never
    // started, stopped, or its channel went to a later voice).
    int ChannelOf(VoiceId voice) const;

private:
    explicit MixerOutput(uint64_t generation);
    Mix_Chunk* ChunkOf(const AudioClip& clip);

    std::vector<VoiceId> owner_;  // per channel: the voice on it
    VoiceId nextVoice_ = 1;
    uint64_t generation_;
};

}  // namespace eng
