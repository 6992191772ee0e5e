// A sound emitter on an object. Play() sounds the source's clip; PlayOneShot
// adds overlapping voices of other clips on the same source. Every voice
// follows the engine's real clock (World clock's realtime, unscaled), so the
// logical state is the same headless and windowed, at any time scale; a
// sound device, when open, only mirrors it.
//
//   isPlaying  true while any voice of the source sounds; mute does not change it
//   Pause      holds every sounding voice: isPlaying becomes false
//   UnPause    resumes the held voices where they were
//   PlayOneShot on a paused source sounds at once (new voices are never born
//              held) and isPlaying is true while it sounds; the held voices
//              stay held until UnPause, Play or Stop. A source that is paused
//              and never resumed therefore still plays its later one-shots.
//   Play       restarts the source's clip from the start and resumes held voices
//   Stop       ends every voice, held ones included
//   volume, mute  apply at once to every voice, playing or held
//
// Play and PlayOneShot on a source that is not active and enabled are
// ignored with a warning; disabling the source stops it.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"

namespace eng {

class AudioSystem;

class AudioSource : public Behaviour {
    ENG_CLASS(AudioSource, Behaviour)
public:
    AudioSource();
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;  // what Play() sounds; a playing voice keeps the clip it started with
    bool playOnAwake = true;          // Play() each time the source becomes active and enabled
    bool loop = false;                // the voice of Play() repeats until stopped (read when Play starts)

    float volume() const { return volume_; }
    void setVolume(float v);  // clamped to 0..1
    bool mute() const { return mute_; }
    void setMute(bool m);

    void Play();
    void Pause();
    void UnPause();
    void Stop();
    // Another voice of `oneShot` at volume x volumeScale (>= 0); it never loops.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);

    bool isPlaying() const;
    // Held voices remain from a Pause.
    bool isPaused() const;
    // Voices not yet over (sounding or held).
    int voiceCount() const;
    // Seconds into the clip of Play()'s voice; 0 when it has none.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        std::shared_ptr<AudioOutput> output;  // where it was started; null: silent
        AudioOutput::VoiceId id = 0;
        float scale = 1;
        bool main = false;  // the voice of Play()
        bool loop = false;
        bool held = false;
        double start = 0;   // real time at which the clip's beginning played (moved on resume)
        double heldAt = 0;  // seconds into the clip when held
    };

    double Now() const;
    float GainOf(const Voice& v) const;
    bool Over(const Voice& v, double now) const;
    double PositionOf(const Voice& v, double now) const;
    // Drops the voices whose time is up (called by the audio system each frame).
    void RetireFinished();
    bool CanStart(const char* what) const;
    void StartVoice(const std::shared_ptr<AudioClip>& c, float scale, bool main, bool looping);
    void StopVoice(Voice& v);
    void ResumeHeld();

    std::vector<Voice> voices_;
    float volume_ = 1;
    bool mute_ = false;
    std::weak_ptr<AudioSystem> system_;  // set while the source is tracked
};

}  // namespace eng
