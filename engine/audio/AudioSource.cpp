// Audio source voices on the real clock, mirrored to the world's output.

#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

namespace {
// A voice is over within 10 µs of its end, like the clock's waits, so a clip
// of a whole number of frames ends on that frame despite summed 1/60 s steps.
constexpr double kEndSlack = 1e-5;
}  // namespace

// Volume and mute go through their setters, so a reflected write also reaches voices already
// started. Loop is a plain field: changing it affects only the next Play.
ENG_REFLECT(AudioSource) {
    r.field("clip", &AudioSource::clip);
    r.property("volume", &AudioSource::volume, &AudioSource::setVolume);
    r.property("mute", &AudioSource::mute, &AudioSource::setMute);
    r.field("playOnAwake", &AudioSource::playOnAwake);
    r.field("loop", &AudioSource::loop);
    r.readonly("isPlaying", &AudioSource::isPlaying);
    r.method("Play", &AudioSource::Play);
    r.method("Pause", &AudioSource::Pause);
    r.method("UnPause", &AudioSource::UnPause);
    r.method("Stop", &AudioSource::Stop);
}

AudioSource::AudioSource() = default;

// The output is shared and may outlive the source, so each voice is stopped explicitly. Untrack
// removes the raw pointer that the system would otherwise call every frame.
AudioSource::~AudioSource() {
    for (Voice& v : voices_) StopVoice(v);
    if (auto sys = system_.lock()) sys->Untrack(*this);
}

double AudioSource::Now() const { return attached() ? gameObject().world().clock().realtime : 0.0; }

// Muting leaves volume_ untouched, so unmuting restores it. Scale may exceed 1, and only the
// product is capped: 0.5 x 3 gives 1, 0.2 x 3 gives 0.6.
float AudioSource::GainOf(const Voice& v) const {
    if (mute_) return 0;
    return std::clamp(volume_ * v.scale, 0.f, 1.f);
}

// Held and looping voices never end by time. A 2 s clip started at 10 is over from 11.99999.
bool AudioSource::Over(const Voice& v, double now) const {
    if (v.held || v.loop) return false;
    return now - v.start >= v.clip->lengthSeconds() - kEndSlack;
}

// A looping 2 s clip started at 10 is at fmod(5, 2) = 1 s when the clock reads 15.
double AudioSource::PositionOf(const Voice& v, double now) const {
    const double len = v.clip->lengthSeconds();
    double pos = v.held ? v.heldAt : now - v.start;
    if (v.loop) pos = std::fmod(std::max(pos, 0.0), len);
    return std::clamp(pos, 0.0, len);
}

// Leaves the voice in voices_; callers erase it. Clearing output and id makes a second call
// harmless.
void AudioSource::StopVoice(Voice& v) {
    if (v.output && v.id) v.output->Stop(v.id);
    v.output.reset();
    v.id = 0;
}

void AudioSource::RetireFinished() {
    const double now = Now();
    std::erase_if(voices_, [&](Voice& v) {
        if (!Over(v, now)) return false;
        StopVoice(v);
        return true;
    });
}

bool AudioSource::CanStart(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning(std::string("AudioSource on '") + (attached() ? gameObject().path() : std::string("?")) + "': " + what +
                      " on a source that is not active and enabled is ignored");
    return false;
}

// The voice is recorded even when no output takes it, so it runs silently and ends at the same
// time. Scale must be set before GainOf reads it.
void AudioSource::StartVoice(const std::shared_ptr<AudioClip>& c, float scale, bool main, bool looping) {
    Voice v;
    v.clip = c;
    v.scale = scale;
    v.main = main;
    v.loop = looping;
    v.start = Now();
    if (auto sys = system_.lock()) v.output = sys->output();
    if (v.output) {
        v.id = v.output->Start(c, GainOf(v), looping);
        if (!v.id) v.output.reset();
    }
    voices_.push_back(std::move(v));
}

// Shifts start so the held time does not count: held at 3 s and resumed at 20, start becomes 17.
void AudioSource::ResumeHeld() {
    const double now = Now();
    for (Voice& v : voices_) {
        if (!v.held) continue;
        v.held = false;
        v.start = now - v.heldAt;
        if (v.output) v.output->Resume(v.id);
    }
}

void AudioSource::Play() {
    if (!CanStart("Play")) return;
    RetireFinished();
    // Dropping the old main voice before ResumeHeld keeps it from sounding again and leaves at
    // most one. One-shots carry on, and a null clip still ends the old voice.
    std::erase_if(voices_, [&](Voice& v) {
        if (!v.main) return false;
        StopVoice(v);
        return true;
    });
    ResumeHeld();
    if (clip) StartVoice(clip, 1, true, loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!CanStart("PlayOneShot")) return;
    if (!oneShot) {
        Debug::LogWarning("AudioSource on '" + gameObject().path() + "': PlayOneShot without a clip");
        return;
    }
    RetireFinished();
    // A NaN or infinite scale becomes 0: the voice is silent but still counts as playing.
    const float scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.f) : 0.f;
    StartVoice(oneShot, scale, false, false);
}

void AudioSource::Pause() {
    // A finished voice must go first; once held, Over would never report it as ended.
    RetireFinished();
    const double now = Now();
    for (Voice& v : voices_) {
        if (v.held) continue;
        // Must run before held is set, because PositionOf then returns heldAt instead of reading
        // the clock.
        v.heldAt = PositionOf(v, now);
        v.held = true;
        if (v.output) v.output->Pause(v.id);
    }
}

void AudioSource::UnPause() {
    RetireFinished();
    ResumeHeld();
}

void AudioSource::Stop() {
    for (Voice& v : voices_) StopVoice(v);
    voices_.clear();
}

void AudioSource::setVolume(float v) {
    // NaN would pass through clamp unchanged, so non-finite values become 0.
    volume_ = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
    for (const Voice& voice : voices_)
        if (voice.output) voice.output->SetGain(voice.id, GainOf(voice));
}

void AudioSource::setMute(bool m) {
    mute_ = m;
    for (const Voice& voice : voices_)
        if (voice.output) voice.output->SetGain(voice.id, GainOf(voice));
}

bool AudioSource::isPlaying() const {
    const double now = Now();
    // Over is checked because an ended voice stays in the list until the next retirement.
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return !v.held && !Over(v, now); });
}

bool AudioSource::isPaused() const {
    const double now = Now();
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.held && !Over(v, now); });
}

int AudioSource::voiceCount() const {
    const double now = Now();
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return !Over(v, now); }));
}

float AudioSource::time() const {
    const double now = Now();
    // A held main voice still reports its frozen position.
    for (const Voice& v : voices_)
        if (v.main && !Over(v, now)) return static_cast<float>(PositionOf(v, now));
    return 0;
}

void AudioSource::OnEnable() {
    // Track comes before Play because StartVoice gets its output through system_.
    AudioSystem::Of(gameObject().world()).Track(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (auto sys = system_.lock()) sys->Untrack(*this);
}

}  // namespace eng
