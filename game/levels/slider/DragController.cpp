/*
 * Turns the phases of the first touch into grabbing, moving and releasing one slider. Began stores
 * the slider and the touch point, Moved applies the travel and then has the slider check itself
 * along its axis, and Ended or Canceled drops the references. A touch that begins elsewhere holds
 * nothing, so its later moves have no effect.
 */
#include "game/levels/slider/DragController.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider2D.h"

namespace pp {

ENG_REFLECT(DragController) {
    r.field("audioClipPick", &DragController::audioClipPick);
    r.field("audioClipPlace", &DragController::audioClipPlace);
    r.field("audioClipDrag", &DragController::audioClipDrag);
}

void DragController::Update() {
    if (TouchesOpen()) DragMoveObject();
}

void DragController::DragMoveObject() {
    const std::optional<eng::Touch> t = FirstTouch();
    if (!t) return;
    const eng::Vec3 w = WorldPoint(*t);
    eng::Collider2D* hit = ProbeSingle(w.xy());

    switch (t->phase) {
    case eng::TouchPhase::Began: {
        // A completed slider is still grabbed (sound, zoom); it just does not move.
        Dragable* d = hit ? hit->gameObject().GetComponent<Dragable>() : nullptr;
        if (!d) return;
        PlaySound(audioClipPick);
        _dragable = d;
        _dragMoveAbleTransform = &d->MovingTransform();
        // Starting from the grab point keeps the slider from jumping: grabbed at x 3.0 and moved
        // to 3.2, it shifts by 0.2.
        _lastPosition = {w.x, w.y, 0};
        _anim = d->gameObject().GetComponent<eng::Animator>();
        if (_anim) _anim->SetTrigger("Zoom");
        return;
    }
    case eng::TouchPhase::Moved: {
        if (!_dragable || _dragable->isCompleted || !_dragMoveAbleTransform) return;
        eng::Transform& moving = *_dragMoveAbleTransform;
        const eng::Vec3 p = moving.position();
        // The object follows the finger's travel, not the finger: away from
        // the limits the offset between them stays. Every step puts it at z 0.
        const bool vertical = _dragable->typeDrag == Dragable::TypeDrag::vertical;
        const eng::Vec3 next = vertical ? eng::Vec3{p.x, p.y + (w.y - _lastPosition.y), 0}
                                        : eng::Vec3{p.x + (w.x - _lastPosition.x), p.y, 0};
        moving.setPosition(next);
        // Steps shorter than 1e-5 units stay silent. The step is measured before the slider's
        // check, so pushing against a limit still counts as movement.
        if ((next - p).sqrMagnitude() >= 1e-10f) {
            eng::AudioSource* sfx = SoundSource();
            if (sfx && !sfx->isPlaying()) PlaySound(audioClipDrag);
        }
        if (vertical)
            _dragable->CheckVertical();
        else
            _dragable->CheckHorizontal();
        _lastPosition = {w.x, w.y, 0};
        return;
    }
    case eng::TouchPhase::Stationary:
        return;
    case eng::TouchPhase::Ended:
    case eng::TouchPhase::Canceled:
        // Stopping comes before the place clip, which a later stop on the same source would cut
        // off.
        if (eng::AudioSource* sfx = SoundSource()) sfx->Stop();
        if (!_dragable) return;
        PlaySound(audioClipPlace);
        if (_anim) _anim->SetTrigger("Shrink");
        _dragable = nullptr;
        _dragMoveAbleTransform = nullptr;
        _anim = nullptr;
        return;
    }
}

}  // namespace pp
