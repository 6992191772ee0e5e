#include "game/flow/AudioManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneSingleton.h"
#include "engine/core/World.h"

namespace pp {

AudioManager* AudioManager::Singleton = nullptr;

ENG_REFLECT(AudioManager) {
    r.field("musicSource", &AudioManager::musicSource).required();  // the AudioSource that plays the music
    r.field("SFXSource", &AudioManager::SFXSource).required();      // the one that plays the sound effects
    r.field("clickedAudio", &AudioManager::clickedAudio);
    r.field("pauseMusic", &AudioManager::pauseMusic);
    r.method("ClickButton", &AudioManager::ClickButton);
    r.method("ToggleMusic", &AudioManager::ToggleMusic);
    r.method("ToggleSFX", &AudioManager::ToggleSFX);
    r.method("VolumeMusic", &AudioManager::VolumeMusic);
    r.method("VolumeSFX", &AudioManager::VolumeSFX);
    r.validator([](const AudioManager& a, const auto& report) {
        if (a.musicSource && a.musicSource == a.SFXSource)
            report("SFXSource", "must be another AudioSource than musicSource (stopping the effects would stop the music)");
    });
}

// Every effect is a one-shot on the one effect source, so they overlap and
// stopping that source silences them all.
void AudioManager::PlaySFX(const std::shared_ptr<eng::AudioClip>& clip) {
    if (eng::AudioSource* sfx = SFXSource.get()) sfx->PlayOneShot(clip);
}

void AudioManager::ClickButton() { PlaySFX(clickedAudio); }

// Mutes live in the sources for this run only; they are not stored.
void AudioManager::ToggleMusic() {
    if (eng::AudioSource* music = musicSource.get()) music->setMute(!music->mute());
}

void AudioManager::ToggleSFX() {
    if (eng::AudioSource* sfx = SFXSource.get()) sfx->setMute(!sfx->mute());
}

void AudioManager::VolumeMusic(float volume) {
    if (eng::AudioSource* music = musicSource.get()) music->setVolume(volume);
}

void AudioManager::VolumeSFX(float volume) {
    if (eng::AudioSource* sfx = SFXSource.get()) sfx->setVolume(volume);
}

void AudioManager::Awake() {
    // The first manager stays the one everybody uses; a second one goes with its whole object.
    if (!eng::SceneSingleton<AudioManager>::Claim(Singleton, *this, eng::SecondInstance::DestroysItsObject)) return;
    if (!musicSource || !SFXSource) {
        eng::Debug::LogError("AudioManager on '" + gameObject().path() + "': " +
                             (!musicSource ? "musicSource" : "SFXSource") + " is not set; that sound stays silent");
    }
    if (musicSource && SFXSource) musicSource->setVolume(0.8f * SFXSource->volume());
}

// Restarts the music whenever it is not sounding (it ended, or someone stopped
// it) unless a level has paused it. Runs at time scale 0 too.
void AudioManager::Update() {
    if (Singleton != this || pauseMusic) return;
    eng::AudioSource* music = musicSource.get();
    if (!music || !music->clip || !music->isActiveAndEnabled()) return;
    if (!music->isPlaying()) music->Play();
}

void AudioManager::OnDestroy() {
    eng::SceneSingleton<AudioManager>::Release(Singleton, *this);
}

}  // namespace pp
