// SDL_mixer device: opening and closing, decoding clips into chunks, and one
// channel per voice.

#include "engine/audio/MixerOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

std::weak_ptr<MixerOutput>& g_device() {
    static std::weak_ptr<MixerOutput> device;
    return device;
}

// Every opening gets a new number, so chunks decoded for an earlier opening
// (possibly in another device format) are decoded again.
uint64_t g_generation = 0;

int MixVolume(float gain) {
    const float g = std::clamp(std::isfinite(gain) ? gain : 0.f, 0.f, 1.f);
    return static_cast<int>(std::lround(g * MIX_MAX_VOLUME));
}

}  // namespace

std::shared_ptr<MixerOutput> MixerOutput::Current() { return g_device().lock(); }

std::shared_ptr<MixerOutput> MixerOutput::Acquire(std::string& error) {
    if (auto open = g_device().lock()) return open;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, 1024) != 0) {
        error = std::string("cannot open the mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Vorbis clips are decoded through the mixer's codec; WAV needs none.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        Debug::LogWarning(std::string("Audio: the mixer has no Ogg Vorbis decoder (") + Mix_GetError() + "); OGG clips are silent");
    Mix_AllocateChannels(kChannels);
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    const char* driver = SDL_GetCurrentAudioDriver();
    Debug::Log("Audio: mixer open, " + std::to_string(freq) + " Hz, " + std::to_string(channels) + " channels, driver " +
               (driver ? driver : "unknown"));
    std::shared_ptr<MixerOutput> device(new MixerOutput(++g_generation));
    g_device() = device;
    return device;
}

MixerOutput::MixerOutput(uint64_t generation) : owner_(kChannels, 0), generation_(generation) {}

MixerOutput::~MixerOutput() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerOutput::ChunkOf(const AudioClip& clip) {
    AudioClip::Decoded& d = clip.decoded();
    if (d.generation == generation_) return static_cast<Mix_Chunk*>(d.data.get());
    d = {};
    d.generation = generation_;
    const auto& bytes = clip.fileData();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
        d.failed = true;
        Debug::LogError("Audio: cannot decode clip '" + clip.assetName + "': " + Mix_GetError() + "; it plays silent");
        return nullptr;
    }
    // Freeing a chunk also halts any channel still playing it; it is safe
    // after the device has closed.
    d.data = std::shared_ptr<void>(chunk, [](void* p) { Mix_FreeChunk(static_cast<Mix_Chunk*>(p)); });
    return chunk;
}

AudioOutput::VoiceId MixerOutput::Start(const std::shared_ptr<AudioClip>& clip, float gain, bool loop) {
    if (!clip) return 0;
    Mix_Chunk* chunk = ChunkOf(*clip);
    if (!chunk) return 0;
    // Paused channels count as playing, so a held voice keeps its channel.
    int channel = -1;
    for (int c = 0; c < kChannels; ++c)
        if (!Mix_Playing(c)) {
            channel = c;
            break;
        }
    if (channel < 0) {
        Debug::LogWarning("Audio: all " + std::to_string(kChannels) + " mixer channels are busy; a voice of '" +
                          clip->assetName + "' is silent");
        return 0;
    }
    // The volume is set before the channel starts, so the voice never
    // sounds at the previous voice's volume.
    Mix_Volume(channel, MixVolume(gain));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Debug::LogWarning(std::string("Audio: cannot play '") + clip->assetName + "': " + Mix_GetError());
        return 0;
    }
    const VoiceId voice = nextVoice_++;
    owner_[static_cast<std::size_t>(channel)] = voice;
    return voice;
}

int MixerOutput::ChannelOf(VoiceId voice) const {
    if (voice == 0) return -1;
    auto it = std::find(owner_.begin(), owner_.end(), voice);
    return it == owner_.end() ? -1 : static_cast<int>(it - owner_.begin());
}

void MixerOutput::SetGain(VoiceId voice, float gain) {
    if (int c = ChannelOf(voice); c >= 0) Mix_Volume(c, MixVolume(gain));
}

void MixerOutput::Pause(VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) Mix_Pause(c);
}

void MixerOutput::Resume(VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) Mix_Resume(c);
}

void MixerOutput::Stop(VoiceId voice) {
    if (int c = ChannelOf(voice); c >= 0) {
        Mix_HaltChannel(c);
        owner_[static_cast<std::size_t>(c)] = 0;
    }
}

}  // namespace eng
