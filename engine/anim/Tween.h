// Tweens: a value moved from where it is to a target over game time.
//
//   Tweens::Move(transform(), {0, 2, 0}, 0.3f).SetEase(Ease::OutCubic).OnComplete([this] { Land(); });
//   Tweens::RotateBy(transform(), {0, 0, 180}, 1.f);          // really half a turn
//   Tweens::Fade(*spriteRenderer, 0.f, 0.f);                   // zero length: alpha is 0 at once
//
// A Tween is a weak handle: once the tween is over or killed every call on it
// does nothing. Tweens run in the World's Tweens phase (after routines and
// animators, before LateUpdate) on scaled game time, so they stand still at
// time scale 0. Start values are read when a tween actually starts (after its
// delay, or when its sequence's play head reaches it), not when it is made.
// Tweens on the same property are not killed by new ones: each writes in
// creation order and the last one wins. A tween dies silently when its target
// object (or the object given to SetLink) is destroyed.
#pragma once

#include <concepts>
#include <functional>
#include <memory>

#include "engine/anim/Ease.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class Transform;
class Sequence;

namespace detail {
class TweenCore;
struct TweenAccess;
}  // namespace detail

enum class LoopType {
    Restart,  // each cycle starts over from the start value
    Yoyo,     // every second cycle plays backward
};

class Tween {
public:
    Tween() = default;

    // Settings, meant to be made right after creation (chainable).
    Tween& SetEase(Ease ease);
    // Waits this many seconds of game time before starting.
    Tween& SetDelay(float seconds);
    // loops: how many cycles; -1 for ever (once inside a sequence); 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // The target value is added to the start value (also for Rotate: no
    // shortest way then, +180 turns half round).
    Tween& SetRelative(bool relative = true);
    // Also dies silently when `target` is destroyed (KillTweensOf finds it too).
    Tween& SetLink(Object* target);
    // After the last cycle.
    Tween& OnComplete(std::function<void()> fn);
    // After each cycle, the last one included (before OnComplete).
    Tween& OnStepComplete(std::function<void()> fn);
    // After every update that wrote a value.
    Tween& OnUpdate(std::function<void()> fn);

    // Stops it where it is (complete = true: jumps to the end first, with its
    // callbacks). Safe from inside its own callbacks. Tweens inside a
    // sequence are controlled through the sequence: Kill, Complete, Pause and
    // Play on them log a warning and do nothing.
    void Kill(bool complete = false);
    // Jumps to the end (an endless tween: to the end of its current cycle),
    // firing the callbacks on the way, and ends.
    void Complete();
    void Pause();
    void Play();

    // Alive: not over and not killed.
    bool IsActive() const;
    // Alive and not paused.
    bool IsPlaying() const;
    // One cycle (includeLoops: every cycle; infinity when endless), without the delay.
    float Duration(bool includeLoops = true) const;

    explicit operator bool() const { return IsActive(); }

protected:
    friend struct detail::TweenAccess;
    friend class Sequence;
    std::weak_ptr<detail::TweenCore> core_;
};

// Something with a colour: sprite renderers, UI graphics and text labels.
template <class T>
concept ColorTarget = std::derived_from<T, Component> && requires(T& t, const T& ct, Color c) {
    { ct.color() } -> std::convertible_to<Color>;
    t.setColor(c);
};

// A UI rect with an anchored position.
template <class T>
concept AnchoredTarget = std::derived_from<T, Component> && requires(T& t, const T& ct, Vec2 p) {
    { ct.anchoredPosition() } -> std::convertible_to<Vec2>;
    t.setAnchoredPosition(p);
};

// Every way to make a tween, and the per-world controls.
struct Tweens {
    // World position.
    static Tween Move(Transform& t, Vec3 to, float duration);
    static Tween LocalMove(Transform& t, Vec3 to, float duration);
    // A rect transform's anchored position.
    template <AnchoredTarget R>
    static Tween AnchorMove(R& rect, Vec2 to, float duration);

    // To these Euler angles, each axis the shortest way round (world / local).
    static Tween Rotate(Transform& t, Vec3 euler, float duration);
    static Tween LocalRotate(Transform& t, Vec3 euler, float duration);
    // By these angles, added to the start (world / local); never shortened:
    // +180 turns half round and +360 a full turn.
    static Tween RotateBy(Transform& t, Vec3 degrees, float duration);
    static Tween LocalRotateBy(Transform& t, Vec3 degrees, float duration);

    // Local scale.
    static Tween Scale(Transform& t, Vec3 to, float duration);
    static Tween Scale(Transform& t, float to, float duration);

    // Alpha, and the whole colour.
    template <ColorTarget C>
    static Tween Fade(C& target, float alpha, float duration);
    template <ColorTarget C>
    static Tween Color(C& target, eng::Color to, float duration);

    // Swings the local rotation around its start and comes back to it.
    // strength: the largest swing per axis, in degrees; vibrato: swings per
    // second; randomness: 0..180, how far each swing's direction may turn away
    // from straight back; fadeOut: the swings shrink to nothing by the end.
    // Random numbers come from the engine's Random when the shake starts.
    static Tween ShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                               float randomness = 90, bool fadeOut = true);

    // Any value through a getter and a setter. With a target the tween dies
    // with it and KillTweensOf finds it; the getter and the setter must stay
    // valid while the target lives.
    static Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                    Object* target = nullptr);
    static Tween To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration,
                    Object* target = nullptr);
    static Tween To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration,
                    Object* target = nullptr);
    static Tween To(std::function<eng::Color()> get, std::function<void(eng::Color)> set, eng::Color to,
                    float duration, Object* target = nullptr);

    // An empty sequence on the current world.
    static Sequence NewSequence();

    // Kills the tweens and sequences whose target or link is `target` (for a
    // game object also those of its components). Tweens inside a sequence
    // stay with their sequence. Returns how many were killed.
    static int KillTweensOf(const Object* target, bool complete = false);
    // Every tween and sequence of the current world.
    static int KillAll(bool complete = false);
    // Live tweens and sequences of the current world (not counting the ones inside sequences).
    static int ActiveCount();
};

// ---------------------------------------------------------------------------

template <AnchoredTarget R>
Tween Tweens::AnchorMove(R& rect, Vec2 to, float duration) {
    R* r = &rect;
    return To([r] { return Vec2(r->anchoredPosition()); }, [r](Vec2 v) { r->setAnchoredPosition(v); }, to, duration,
              r);
}

template <ColorTarget C>
Tween Tweens::Fade(C& target, float alpha, float duration) {
    C* c = &target;
    return To([c] { return eng::Color(c->color()).a; },
              [c](float a) {
                  eng::Color col = c->color();
                  col.a = a;
                  c->setColor(col);
              },
              alpha, duration, c);
}

template <ColorTarget C>
Tween Tweens::Color(C& target, eng::Color to, float duration) {
    C* c = &target;
    return To([c] { return eng::Color(c->color()); }, [c](eng::Color v) { c->setColor(v); }, to, duration, c);
}

}  // namespace eng

ENG_ENUM(eng::LoopType, Restart, Yoyo)
