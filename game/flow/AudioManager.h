// The game's two sound sources: the music loop and the effects. One instance
// lives on the persistent managers object; a second one destroys its object.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

namespace pp {

class AudioManager : public eng::MonoBehaviour {
    ENG_CLASS(AudioManager, eng::MonoBehaviour)
public:
    static AudioManager* Singleton;

    eng::Ref<eng::AudioSource> musicSource;
    eng::Ref<eng::AudioSource> SFXSource;
    std::shared_ptr<eng::AudioClip> clickedAudio;
    // While true the music is not restarted when it stops (a level is played).
    bool pauseMusic = false;

    void PlaySFX(const std::shared_ptr<eng::AudioClip>& clip);
    void ClickButton();
    void ToggleMusic();
    void ToggleSFX();
    void VolumeMusic(float volume);
    void VolumeSFX(float volume);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace pp
