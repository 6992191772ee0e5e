#include "game/flow/AudioManager.h"

namespace pp {

AudioManager* AudioManager::Singleton = nullptr;

ENG_REFLECT(AudioManager) {
    r.field("musicSource", &AudioManager::musicSource);
    r.field("SFXSource", &AudioManager::SFXSource);
    r.field("clickedAudio", &AudioManager::clickedAudio);
    r.field("pauseMusic", &AudioManager::pauseMusic);
    r.method("ClickButton", &AudioManager::ClickButton);
    r.method("ToggleMusic", &AudioManager::ToggleMusic);
    r.method("ToggleSFX", &AudioManager::ToggleSFX);
    r.method("VolumeMusic", &AudioManager::VolumeMusic);
    r.method("VolumeSFX", &AudioManager::VolumeSFX);
}

void AudioManager::PlaySFX(const std::shared_ptr<eng::AudioClip>&) {}
void AudioManager::ClickButton() {}
void AudioManager::ToggleMusic() {}
void AudioManager::ToggleSFX() {}
void AudioManager::VolumeMusic(float) {}
void AudioManager::VolumeSFX(float) {}
void AudioManager::Awake() {}
void AudioManager::Update() {}
void AudioManager::OnDestroy() {}

}  // namespace pp
