#include "game/levels/tap/TouchController.h"

#include "engine/platform/Haptics.h"
#include "game/flow/VibrateController.h"

namespace pp {

ENG_REFLECT(TouchController) {
    r.field("touchables", &TouchController::touchables).required();  // with none, the first target touched would win
    r.field("timeDelaySoundCompleted", &TouchController::timeDelaySoundCompleted).min(0);
    r.field("audioClipCompleted", &TouchController::audioClipCompleted);
    r.field("audioClipTouch", &TouchController::audioClipTouch);
    r.field("isCanVibrate", &TouchController::isCanVibrate);
    r.validator([](const TouchController& c, const auto& report) {
        for (std::size_t i = 0; i < c.touchables.size(); ++i)
            if (!c.touchables[i]) report("touchables", "entry " + std::to_string(i) + " is empty");
    });
}

void TouchController::Update() {
    if (TouchesOpen()) TouchObject();
}

void TouchController::TouchObject() {
    const std::optional<eng::Touch> t = FirstTouch();
    if (!t) return;
    if (t->phase != eng::TouchPhase::Began && t->phase != eng::TouchPhase::Moved) return;
    // The target sits on the hit collider's own object, not on a parent.
    Touchable* target = ProbeFor<Touchable>(WorldPoint(*t).xy());
    if (!target || target->isCompleted) return;

    eng::AudioSource* sfx = SoundSource();
    if (t->phase == eng::TouchPhase::Began) {
        if (!(sfx && sfx->isPlaying())) PlaySound(audioClipTouch);
        if (isCanVibrate)
            if (VibrateController* vc = VibrateController::Singleton) vc->Vibrate();
    } else {
        // A slide restarts the touch sound on each new target; stopping the
        // one effect source silences every effect playing.
        if (sfx && sfx->isPlaying()) sfx->Stop();
        PlaySound(audioClipTouch);
        const VibrateController* vc = VibrateController::Singleton;
        if (isCanVibrate && vc && vc->isCanVibrate && eng::Haptics::MeetsAdvancedRequirements())
            eng::Haptics::PlayConstant(0.1f, 0.1f, 0.1f);
    }
    target->isCompleted = true;
    CheckCompleted();
}

void TouchController::CheckCompleted() {
    for (const eng::Ref<Touchable>& t : touchables)
        if (t && !t->isCompleted) return;
    // Without a completion clip the win starts at once; with one, the clip
    // plays after its delay and the win follows it.
    Ending ending;
    if (audioClipCompleted) {
        ending.sound = audioClipCompleted;
        ending.soundDelay = timeDelaySoundCompleted;
    }
    Finish(ending);
}

}  // namespace pp
