// The base of every level kind's controller. It owns how a level ends (once,
// with the completion sound and pulse the kind asks for, then the game
// manager's win sequence run on this component), the "level over" state that
// stops touches, and the touch helpers every kind reads the screen with.
//
// A kind derives from it, detects its own win condition and calls Finish();
// it never sets the game manager's completion flag itself.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace eng {
class AudioSource;
class Collider2D;
}  // namespace eng

namespace pp {

// What a level's finish plays besides the win sequence; every part is optional.
struct LevelEnding {
    std::shared_ptr<eng::AudioClip> sound;  // completion sound, `soundDelay` game seconds after the finish
    float soundDelay = 0;
    float winDelay = 0;    // game seconds from the sound (or the finish) to the win sequence
    bool vibrate = false;  // one pulse (VibrateController::Vibrate) at the finish
};

class LevelController : public eng::MonoBehaviour {
    ENG_CLASS(LevelController, eng::MonoBehaviour)
public:
    // This controller has finished its level (set by Finish, never cleared).
    bool isCompleted = false;

    // The level is over: this controller has finished, or the game manager's
    // level is completed (won by another controller, or skipped).
    bool levelOver() const;

    using Ending = LevelEnding;

protected:
    // Ends the level: marks this controller and the game manager completed at
    // once (every gate closes, also during the delays), gives the pulse, then
    // plays the sound and starts the win sequence on this component after
    // their delays. Ignored (returns false) once the level is over, and while
    // the game is paused unless the kind finishes while paused.
    bool Finish(const Ending& ending = {});

    // Hook: true for a kind whose win may start while the game is paused (its
    // input has no pause gate). Default: a paused game does not finish.
    virtual bool FinishesWhilePaused() const { return false; }

    // The interaction gate: the level is not over and the game is not paused.
    bool TouchesOpen() const;

    // One-shot on the audio manager's effect source; nothing without a clip or
    // an audio manager (fixtures, thumbnails).
    static void PlaySound(const std::shared_ptr<eng::AudioClip>& clip);
    // That effect source (null without an audio manager): kinds that replay a
    // sound while the source is free, or stop it.
    static eng::AudioSource* SoundSource();

    // Touch index 0, only while at least one finger is down.
    static std::optional<eng::Touch> FirstTouch();
    // The touch's screen point in the world (main camera, depth 0; z is 0).
    static eng::Vec3 WorldPoint(const eng::Touch& t);
    // The collider the point probe reports first at `p` (null: none).
    static eng::Collider2D* ProbeSingle(eng::Vec2 p);
    // Every collider at `p`, in the probe's order, into `out` (cleared first):
    // a kind keeps one buffer across frames.
    static void ProbeAll(eng::Vec2 p, std::vector<eng::Collider2D*>& out);
    // The object of the collider ProbeSingle reports (null: none).
    static eng::GameObject* ProbeObject(eng::Vec2 p);
    // The T on that object itself (not on its parents), or null.
    template <class T>
    static T* ProbeFor(eng::Vec2 p) {
        eng::GameObject* go = ProbeObject(p);
        return go ? go->GetComponent<T>() : nullptr;
    }

private:
    eng::Routine EndAfterDelays(std::shared_ptr<eng::AudioClip> sound, float soundDelay, float winDelay, int winsBefore);
    void StartWinSequence();
};

}  // namespace pp
