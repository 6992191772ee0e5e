/*
 * Turns the first finger's touch phases into the rotation of one held piece. Began picks the piece
 * and stores its screen centre and angle offset, Moved turns it from those stored values, and
 * Ended or Canceled tests the angle and lets go. This grab state lives in members between frames,
 * so the later phases do nothing unless Began left a piece held. A piece that locks leads to
 * CheckCompleted, which ends the level through the base class's Finish once no active piece is
 * left open.
 */
#include "game/levels/rotate/RotateController.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/flow/VibrateController.h"

namespace pp {

ENG_REFLECT(RotateController) {
    r.field("minAngleHingeJoin", &RotateController::minAngleHingeJoin).range(0, 180);
    r.field("audioClipRotate", &RotateController::audioClipRotate);
    r.field("audioClipCompleted", &RotateController::audioClipCompleted);
    r.field("completedAnim", &RotateController::completedAnim);
    r.field("animDuration", &RotateController::animDuration).min(0);
    r.field("isCanVibrate", &RotateController::isCanVibrate);
    r.field("rotationables", &RotateController::rotationables).required();
    r.method("ActiveWinState", &RotateController::ActiveWinState);
    // CheckCompleted skips empty entries, so the level could be won without the piece that belongs
    // there; the validator reports them beforehand.
    r.validator([](const RotateController& c, const auto& report) {
        for (std::size_t i = 0; i < c.rotationables.size(); ++i)
            if (!c.rotationables[i]) report("rotationables", "entry " + std::to_string(i) + " is empty");
    });
}

namespace {

// A world point in screen pixels through the main camera; without one, the
// default logical view the touch world point assumes (100 px per unit,
// origin at the screen centre).
eng::Vec2 RotateScreenPoint(eng::Vec3 world) {
    if (const eng::Camera* cam = eng::Camera::main()) {
        const eng::Vec3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Undoes WorldPoint's own fallback, so finger and piece centre share one pixel space: world x
    // 1.5 lands 150 pixels right of the centre.
    return {world.x * 100.f + eng::Screen::width() * 0.5f, world.y * 100.f + eng::Screen::height() * 0.5f};
}

float RotateAtanDeg(float y, float x) { return std::atan2(y, x) * eng::Mathf::Rad2Deg; }

}  // namespace

void RotateController::Update() {
    if (TouchesOpen()) RotateObject();
}

void RotateController::RotateObject() {
    const std::optional<eng::Touch> t = FirstTouch();
    if (!t) return;
    switch (t->phase) {
        case eng::TouchPhase::Began: {
            // A new touch never keeps an old grab: a finger lifted while the
            // gate was closed (paused) left its piece held.
            _rotationable = nullptr;
            ProbeAll(WorldPoint(*t).xy(), hits_);
            // Every hit overwrites the choice, so the last one decides.
            for (eng::Collider2D* c : hits_) {
                Rotationable* piece = c->gameObject().GetComponent<Rotationable>();
                // A collider without a piece, or with a locked one, also clears an earlier choice;
                // if it comes last, nothing is held.
                if (!piece || piece->isCompleted) {
                    _rotationable = nullptr;
                    continue;
                }
                _rotationable = piece;
                _screenPos = RotateScreenPoint(piece->transform().position());
                vec3 = {t->position.x - _screenPos.x, t->position.y - _screenPos.y, 0};
                const eng::Vec3 right = piece->transform().right();
                // Keeps the piece from jumping to the finger's direction: with the piece at 30
                // degrees and the finger at 50 the offset is -20, so a finger at 80 turns the
                // piece to 60.
                _angleOffset = RotateAtanDeg(right.y, right.x) - RotateAtanDeg(vec3.y, vec3.x);
            }
            break;
        }
        case eng::TouchPhase::Moved: {
            if (!_rotationable) break;
            vec3 = {t->position.x - _screenPos.x, t->position.y - _screenPos.y, 0};
            _rotationable->transform().setEulerAngles({0, 0, RotateAtanDeg(vec3.y, vec3.x) + _angleOffset});
            eng::AudioSource* sfx = SoundSource();
            // Moved can arrive on every frame, so the clip starts again only when the shared
            // effect source is free.
            if (sfx && !sfx->isPlaying() && audioClipRotate)
                PlaySound(audioClipRotate);
            break;
        }
        case eng::TouchPhase::Ended:
        case eng::TouchPhase::Canceled: {
            if (!_rotationable) break;
            // Stop comes before the completion clip below, which plays through the same audio
            // manager and could otherwise be cut off.
            if (eng::AudioSource* sfx = SoundSource()) sfx->Stop();
            Rotationable* piece = _rotationable;
            const eng::Vec3 right = piece->transform().right();
            float a = eng::Vec2::Angle({1, 0}, {right.x, right.y});
            // A mirrored piece looks right half a turn away too: 170 becomes 10, which fits a
            // target of 10.
            if (a > 90 && piece->isCanMirror) a = 180 - a;
            if (std::fabs(std::fabs(piece->targetAngle) - a) <= minAngleHingeJoin) {
                PlaySound(audioClipCompleted);
                // Removes what is left of the error, since the release may be off by up to the
                // tolerance.
                piece->transform().setLocalEulerAngles({0, 0, piece->targetAngle});
                // Must be set before CheckCompleted, which would otherwise still count this piece
                // as open.
                piece->isCompleted = true;
                if (isCanVibrate)
                    if (VibrateController* vc = VibrateController::Singleton) vc->Vibrate();
                CheckCompleted();
            }
            _rotationable = nullptr;
            break;
        }
        default:
            break;
    }
}

void RotateController::CheckCompleted() {
    // Empty entries and inactive pieces do not hold up the win.
    for (const eng::Ref<Rotationable>& r : rotationables)
        if (r && r->gameObject().activeInHierarchy() && !r->isCompleted) return;
    if (!completedAnim) {
        ActiveWinState();
        return;
    }
    // The level is over from here (every gate closes while the animation
    // plays); the win sequence follows after animDuration.
    Ending ending;
    ending.winDelay = animDuration;
    // Finish refuses when the level is already over, and then the animation stays off.
    if (Finish(ending)) completedAnim->setEnabled(true);
}

void RotateController::ActiveWinState() { Finish(); }

}  // namespace pp
