/*
 * Builds tweens and carries out the calls made on their handles. MakeValue wraps a getter and a
 * setter in a core; Register gives it a checked duration and a target, adds it to the target's
 * world and, when it has no length, writes its end value at once. The caller gets only a weak
 * handle, whose calls go through Lock and have no effect once the core is gone, killed or without
 * its target. Settings that change what a zero-length tween writes must call Replan after storing
 * the new value.
 */
#include "engine/anim/Tween.h"

#include <climits>
#include <cmath>
#include <limits>

#include "engine/anim/Sequence.h"
#include "engine/anim/TweenCore.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace eng {

using detail::TweenAccess;
using detail::TweenCore;
using detail::TweenSystem;
using detail::ValueTween;

namespace detail {

// Gives null for an expired, killed or orphaned core alike, so callers need one check. The shared
// pointer it returns keeps the core alive for the whole call, even if a callback kills the tween
// meanwhile.
std::shared_ptr<TweenCore> TweenAccess::Lock(const Tween& t) {
    auto c = t.core_.lock();
    return c && !c->killed && c->TargetAlive() ? c : nullptr;
}

Tween TweenAccess::Make(const std::shared_ptr<TweenCore>& core) {
    Tween t;
    t.core_ = core;
    return t;
}

Sequence TweenAccess::MakeSequence(const std::shared_ptr<SequenceCore>& core) {
    Sequence s;
    s.core_ = core;
    return s;
}

}  // namespace detail

namespace {

// A setting changed on a zero-length tween that its creating call already
// wrote: undo that write and apply it again under the new settings (a delay
// now postpones it, relative mode adds to the start, ...).
void Replan(TweenCore& c) {
    // Example: a zero-length tween to 3 on a value of 5 has written 3. SetRelative puts 5 back,
    // reads it again as the start and writes 8; a delay above 0 puts 5 back and leaves the write
    // to a later update.
    if (!c.appliedEarly) return;
    c.UndoEarlyApply();
    c.ApplyEarlyIfInstant();
}

// Tweens inside a sequence play as part of it.
bool RefuseNested(const TweenCore& c, const char* what) {
    if (!c.parent) return false;
    Debug::LogWarning(std::string("Tween.") + what +
                      ": this tween is inside a sequence and plays as part of it; control the sequence instead");
    return true;
}

float CheckedDuration(float duration, const char* what) {
    if (duration >= 0 && std::isfinite(duration)) return duration;
    Debug::LogError(std::string("Tweens::") + what + ": duration must be a finite number >= 0, got " +
                    std::to_string(duration) + "; using 0");
    return 0;
}

Tween Register(const std::shared_ptr<TweenCore>& core, float duration, const Object* target, const char* what) {
    core->duration = CheckedDuration(duration, what);
    if (target) core->target = target->life();
    TweenSystem::For(TweenSystem::WorldOf(target)).Add(core);
    core->ApplyEarlyIfInstant();
    return TweenAccess::Make(core);
}

template <class T>
Tween MakeValue(std::function<T()> get, std::function<void(T)> set, T to, typename ValueTween<T>::End end,
                float duration, const Object* target, const char* what) {
    if (!get || !set) {
        Debug::LogError(std::string("Tweens::") + what + ": needs both a getter and a setter; no tween made");
        // The empty handle locks to null, so settings chained onto the failed call simply do
        // nothing.
        return {};
    }
    return Register(std::make_shared<ValueTween<T>>(std::move(get), std::move(set), to, end), duration, target, what);
}

using V3 = ValueTween<Vec3>::End;

}  // namespace

// --- handle ------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
    if (auto c = TweenAccess::Lock(*this)) c->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto c = TweenAccess::Lock(*this)) {
        if (!(seconds >= 0) || !std::isfinite(seconds)) {
            Debug::LogError("Tween.SetDelay: the delay must be a finite number >= 0, got " + std::to_string(seconds) +
                            "; using 0");
            seconds = 0;
        }
        c->delay = seconds;
        Replan(*c);
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto c = TweenAccess::Lock(*this)) {
        // Any negative count is stored as -1. With two Yoyo loops a zero-length tween goes to its
        // end and back, so the Replan below leaves the start value written.
        c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        c->loopType = type;
        Replan(*c);
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (auto c = TweenAccess::Lock(*this)) {
        c->relative = relative;
        Replan(*c);
    }
    return *this;
}

Tween& Tween::SetLink(Object* target) {
    if (auto c = TweenAccess::Lock(*this)) c->link = target ? target->life() : nullptr;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto c = TweenAccess::Lock(*this)) c->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
    if (auto c = TweenAccess::Lock(*this)) c->onStepComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (auto c = TweenAccess::Lock(*this)) c->onUpdate = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    auto c = TweenAccess::Lock(*this);
    if (!c || RefuseNested(*c, "Kill")) return;
    // Complete has to come first, since it cannot lock a killed core. It can leave the tween alive
    // when a callback cuts its pass short, so the kill below is made in either case.
    if (complete) Complete();
    c->MarkKilled();
}

void Tween::Complete() {
    auto c = TweenAccess::Lock(*this);
    if (!c || RefuseNested(*c, "Complete")) return;
    if (!c->TargetAlive()) {
        c->MarkKilled();
        return;
    }
    c->Prepare();
    // An endless tween ends with the cycle it is in.
    if (c->EffectiveLoops() < 0) c->loops = static_cast<int>(std::min<int64_t>(c->cycle + 1, INT_MAX));
    // From here the value counts as really played: a setting changed by one of the callbacks must
    // not undo it.
    c->appliedEarly = false;
    // The total includes the delay, so a tween still waiting starts, reads its start value and
    // ends within this one Goto. An endless tween in cycle 2 has had loops set to 3, which makes
    // the total finite.
    c->elapsed = c->TotalDuration();
    c->GotoSafely(c->elapsed);
    // Still false when a callback interrupted the pass before the end was reached; the tween then
    // stays alive.
    if (c->complete) c->MarkKilled();
}

void Tween::Pause() {
    if (auto c = TweenAccess::Lock(*this); c && !RefuseNested(*c, "Pause")) c->paused = true;
}

void Tween::Play() {
    if (auto c = TweenAccess::Lock(*this); c && !RefuseNested(*c, "Play")) c->paused = false;
}

bool Tween::IsActive() const { return TweenAccess::Lock(*this) != nullptr; }

bool Tween::IsPlaying() const {
    auto c = TweenAccess::Lock(*this);
    // Only the root's flag counts, because Pause and Play are refused on a nested tween.
    return c && !c->Root().paused;
}

// Example: 0.5 s with 3 loops gives 1.5, and 0.5 without includeLoops. A dead handle gives 0, and
// so does an endless tween of zero length, which counts as one cycle.
float Tween::Duration(bool includeLoops) const {
    auto c = TweenAccess::Lock(*this);
    if (!c) return 0;
    if (!includeLoops) return static_cast<float>(c->duration);
    const int64_t n = c->EffectiveLoops();
    return n < 0 ? std::numeric_limits<float>::infinity() : static_cast<float>(c->duration * static_cast<double>(n));
}

// --- factories ---------------------------------------------------------------

Tween Tweens::Move(Transform& t, Vec3 to, float duration) {
    // The lambdas outlive this call and keep a plain pointer. Passing the same transform as target
    // ties the tween to its life, so the pointer is not used after the transform is destroyed. The
    // other transform factories rely on the same pairing.
    Transform* p = &t;
    return MakeValue<Vec3>([p] { return p->position(); }, [p](Vec3 v) { p->setPosition(v); }, to, V3::To, duration,
                           p, "Move");
}

Tween Tweens::LocalMove(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>([p] { return p->localPosition(); }, [p](Vec3 v) { p->setLocalPosition(v); }, to, V3::To,
                           duration, p, "LocalMove");
}

Tween Tweens::Rotate(Transform& t, Vec3 euler, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>([p] { return p->eulerAngles(); }, [p](Vec3 v) { p->setEulerAngles(v); }, euler,
                           V3::ShortestAngles, duration, p, "Rotate");
}

Tween Tweens::LocalRotate(Transform& t, Vec3 euler, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>([p] { return p->localEulerAngles(); }, [p](Vec3 v) { p->setLocalEulerAngles(v); }, euler,
                           V3::ShortestAngles, duration, p, "LocalRotate");
}

// By adds the degrees to the start unreduced: a start of 90 turned by 360 runs to 450 and ends by
// writing 450.
Tween Tweens::RotateBy(Transform& t, Vec3 degrees, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>([p] { return p->eulerAngles(); }, [p](Vec3 v) { p->setEulerAngles(v); }, degrees, V3::By,
                           duration, p, "RotateBy");
}

Tween Tweens::LocalRotateBy(Transform& t, Vec3 degrees, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>([p] { return p->localEulerAngles(); }, [p](Vec3 v) { p->setLocalEulerAngles(v); },
                           degrees, V3::By, duration, p, "LocalRotateBy");
}

Tween Tweens::Scale(Transform& t, Vec3 to, float duration) {
    Transform* p = &t;
    return MakeValue<Vec3>([p] { return p->localScale(); }, [p](Vec3 v) { p->setLocalScale(v); }, to, V3::To,
                           duration, p, "Scale");
}

Tween Tweens::Scale(Transform& t, float to, float duration) { return Scale(t, Vec3{to, to, to}, duration); }

Tween Tweens::ShakeRotation(Transform& t, float duration, Vec3 strength, int vibrato, float randomness, bool fadeOut) {
    auto core = std::make_shared<detail::ShakeTween>(t, strength, vibrato, randomness, fadeOut);
    core->ease = Ease::Linear;  // an even rhythm of swings unless asked otherwise
    return Register(core, duration, &t, "ShakeRotation");
}

// Without a target the tween goes to the current world, and no object's death ends it unless
// SetLink names one.
Tween Tweens::To(std::function<float()> get, std::function<void(float)> set, float to, float duration,
                 Object* target) {
    return MakeValue<float>(std::move(get), std::move(set), to, ValueTween<float>::End::To, duration, target, "To");
}

Tween Tweens::To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to, float duration, Object* target) {
    return MakeValue<Vec2>(std::move(get), std::move(set), to, ValueTween<Vec2>::End::To, duration, target, "To");
}

Tween Tweens::To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to, float duration, Object* target) {
    return MakeValue<Vec3>(std::move(get), std::move(set), to, V3::To, duration, target, "To");
}

Tween Tweens::To(std::function<eng::Color()> get, std::function<void(eng::Color)> set, eng::Color to, float duration,
                 Object* target) {
    return MakeValue<eng::Color>(std::move(get), std::move(set), to, ValueTween<eng::Color>::End::To, duration,
                                 target, "To");
}

Sequence Tweens::NewSequence() {
    // Starts without a target and with length 0; the items added later give it its length. It
    // skips Register, whose early write does not apply to sequences.
    auto core = std::make_shared<detail::SequenceCore>();
    TweenSystem::For(World::current()).Add(core);
    return TweenAccess::MakeSequence(core);
}

int Tweens::KillTweensOf(const Object* target, bool complete) {
    // A null target kills nothing; it is not taken to mean the tweens that have no target.
    if (!target) return 0;
    return TweenSystem::For(TweenSystem::WorldOf(target)).KillTweensOf(*target, complete);
}

int Tweens::KillAll(bool complete) { return TweenSystem::For(World::current()).KillAll(complete); }

int Tweens::ActiveCount() { return TweenSystem::For(World::current()).ActiveCount(); }

}  // namespace eng
