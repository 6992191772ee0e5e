// Where the voices of the audio sources sound. The sources keep the logical
// state (what plays, paused or not, when a voice ends) on the engine's real
// clock; an output only mirrors it. The mixer device is one output; a run
// without a device has none and is silent with the same logical state.
#pragma once

#include <cstdint>
#include <memory>

namespace eng {

class AudioClip;

class AudioOutput {
public:
    using VoiceId = uint64_t;  // 0: the voice could not sound
    virtual ~AudioOutput() = default;

    // Starts `clip` from its beginning at `gain` (0..1); a looping voice
    // repeats until stopped.
    virtual VoiceId Start(const std::shared_ptr<AudioClip>& clip, float gain, bool loop) = 0;
    virtual void SetGain(VoiceId voice, float gain) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    // Silences the voice for good; unknown or finished voices are ignored.
    virtual void Stop(VoiceId voice) = 0;
};

}  // namespace eng
