// Sequences: tweens and callbacks on one timeline, played as one tween.
//
//   auto s = Tweens::NewSequence();
//   s.Append(Tweens::Move(t, a, 0.5f));      // 0 .. 0.5
//   s.Join(Tweens::Scale(t, 2.f, 0.5f));     // 0 .. 0.5, with the move
//   s.AppendInterval(0.25f);                 // 0.5 .. 0.75
//   s.AppendCallback([] { Sound::Play(); }); // at 0.75
//   s.Insert(0.2f, Tweens::Fade(sr, 0, 0.1f));
//   s.SetLoops(2, LoopType::Yoyo).SetEase(Ease::InBounce);
//
// A sequence is built before it starts playing (the first tween update after
// its delay); changes after that are refused with an error in the log. A
// tween put into a sequence belongs to it from then on: it is no longer
// updated on its own, its start values are read when the play head first
// reaches it, and it plays back when a Restart loop rewinds the sequence.
// Endless loops of a tween inside a sequence count as one loop.
//
// The sequence's ease (Linear unless set) warps the whole timeline:
// intervals, tweens and callbacks alike. Callbacks fire once per cycle of the
// sequence, when the (eased) play head first reaches them: a sequence with
// two loops calls each callback twice; a Yoyo cycle calls them on the way
// back too. The OnStepComplete and OnComplete of tweens inside fire while the
// sequence plays forward, once per sequence cycle each.
#pragma once

#include <functional>

#include "engine/anim/Tween.h"

namespace eng {

class Sequence : public Tween {
public:
    Sequence() = default;

    // At the end of the timeline.
    Sequence& Append(Tween tween);
    // At the start of the last thing added (tween, interval or callback).
    Sequence& Join(Tween tween);
    // At `atSeconds` from the timeline's start (the timeline grows to hold it).
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    // Moves everything later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

    // The settings of a tween, returning the sequence.
    Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetLink(Object* target) { Tween::SetLink(target); return *this; }
    Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
    Sequence& OnStepComplete(std::function<void()> fn) { Tween::OnStepComplete(std::move(fn)); return *this; }
    Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }

private:
    friend struct Tweens;
    friend struct detail::TweenAccess;
};

}  // namespace eng
