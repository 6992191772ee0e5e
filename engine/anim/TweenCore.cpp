/*
 * Turns a point in time into values written to the target. Goto finds the cycle and the place in
 * it, ApplyCycle makes eased progress of that, and the virtual Apply writes it; Begin has to run
 * first, as it captures the start values and the points of a shake. Getters, setters and callbacks
 * may kill or move the tween, so Goto checks Interrupted before it goes on and drops its pass if
 * the root's serial has changed. Zero-length tweens are also written once before their first
 * update, without callbacks.
 */
#include "engine/anim/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace eng::detail {

namespace {
// Like the engine's timed waits: a cycle boundary within 10 µs counts as
// reached, so a whole number of 1/60 s frames ends a tween on that frame
// despite the rounding of summed frame times.
constexpr double kSlack = 1e-5;

template <class T>
T LerpValue(const T& a, const T& b, float e) {
    if constexpr (std::is_same_v<T, Color>) {
        return {a.r + (b.r - a.r) * e, a.g + (b.g - a.g) * e, a.b + (b.b - a.b) * e, a.a + (b.a - a.a) * e};
    } else {
        return a + (b - a) * e;  // unclamped: Back and Elastic overshoot
    }
}
}  // namespace

// --- TweenCore ---------------------------------------------------------------

int64_t TweenCore::EffectiveLoops() const {
    if (loops < 0) return (parent || duration <= 0) ? 1 : -1;
    return std::max(loops, 1);
}

double TweenCore::TotalDuration() const {
    const int64_t n = EffectiveLoops();
    if (n < 0) return std::numeric_limits<double>::infinity();
    return delay + duration * static_cast<double>(n);
}

TweenCore& TweenCore::Root() {
    TweenCore* r = this;
    while (r->parent) r = r->parent;
    return *r;
}

bool TweenCore::TargetAlive() const {
    return (!target || target->object) && (!link || link->object);
}

void TweenCore::MarkKilled() { killed = true; }

void TweenCore::ResetReports() {
    reportedSteps = 0;
    reportedComplete = false;
}

void TweenCore::Fire(const std::function<void()>& fn) {
    if (!fn) return;
    try {
        const std::function<void()> call = fn;  // the callback may replace itself
        call();
    } catch (...) {
        Debug::LogError("Exception in a tween callback: " + CurrentExceptionText());
    }
}

// Example: in a backward cycle of 2 s, 0.5 s in gives u = 0.25, turned into 0.75 before the ease,
// so the way back retraces the eased curve. Without a length u is 1, the end of the cycle, before
// any mirroring.
void TweenCore::ApplyCycle(int64_t c, double within, bool report) {
    const bool forward = ForwardLeg(c);
    double u = duration > 0 ? std::clamp(within / duration, 0.0, 1.0) : 1.0;
    if (!forward) u = 1.0 - u;
    Apply(ease == Ease::Linear ? u : static_cast<double>(EaseEvaluate(ease, static_cast<float>(u))), forward, report);
}

void TweenCore::Goto(double t, bool report, bool allowStart) {
    if (!parent) ++serial;
    const uint64_t pass = Root().serial;
    double local = t - delay;
    if (local > -kSlack) local = std::max(local, 0.0);
    if (local < 0 || (!started && !allowStart)) {
        // Rewound to before its start (by a sequence): back to the start values.
        if (started && local < 0) {
            cycle = 0;
            complete = false;
            Apply(0.0, true, false);
        }
        return;
    }
    if (!started) {
        started = true;
        Begin();
        if (Interrupted(pass)) return;
    }

    const int64_t n = EffectiveLoops();
    int64_t k = 0;
    double within = 0;
    bool atEnd = false;
    if (duration <= 0) {
        k = n - 1;
        atEnd = true;
    } else {
        // Example: length 0.5, 3 loops. At 1.2 s c is 2 and within is 0.2. At 0.999995 s the slack
        // already gives c = 2, and within would be -0.000005, hence the max with 0. At 1.5 s c
        // reaches 3, so cycle 2 is held at its full length.
        const double c = std::floor((local + kSlack) / duration);
        if (n >= 0 && c >= static_cast<double>(n)) {
            k = n - 1;
            within = duration;
            atEnd = true;
        } else {
            k = static_cast<int64_t>(c);
            within = std::max(0.0, local - c * duration);
        }
    }

    // Every cycle passed is played to its end first, so each one is reported
    // and a sequence's children finish before it rewinds.
    while (cycle < k) {
        ApplyCycle(cycle, duration, report);
        if (Interrupted(pass)) return;
        // Counting before the call keeps a callback that calls Complete from having the same step
        // reported twice. A sequence that rewinds and replays these cycles gets no second report
        // either, until ResetReports.
        if (report && reportedSteps < cycle + 1) {
            reportedSteps = cycle + 1;
            Fire(onStepComplete);
            if (Interrupted(pass)) return;
        }
        ++cycle;
        EnterCycle(report);
        if (Interrupted(pass)) return;
    }
    if (cycle > k) cycle = k;  // a sequence rewinding us: no reports backward
    ApplyCycle(cycle, within, report);
    if (Interrupted(pass)) return;
    if (report && onUpdate) {
        Fire(onUpdate);
        if (Interrupted(pass)) return;
    }
    // Set before the callbacks below: Complete reads it after Goto, even when one of them
    // interrupts the pass.
    complete = atEnd;
    if (!atEnd) return;
    if (report && reportedSteps < n) {
        reportedSteps = n;
        Fire(onStepComplete);
        if (Interrupted(pass)) return;
    }
    if (report && !reportedComplete) {
        reportedComplete = true;
        Fire(onComplete);
    }
}

void TweenCore::GotoSafely(double t) {
    try {
        Goto(t, true, true);
    } catch (...) {
        Debug::LogError("Exception in a tween, which is killed: " + CurrentExceptionText());
        MarkKilled();
    }
}

void TweenCore::ApplyEarlyIfInstant() {
    if (isSequence || duration > 0 || delay > 0 || parent || started || killed || !TargetAlive()) return;
    // started stays true after this, so the first update does not read the start again. With By 5
    // on a value of 10 this writes 15; a second Begin would start from 15 and reach 20.
    Goto(0, false, true);
    appliedEarly = true;
    // The first update walks the cycles again, this time with callbacks.
    cycle = 0;
    complete = false;
}

void TweenCore::UndoEarlyApply() {
    if (!appliedEarly) return;
    appliedEarly = false;
    if (TargetAlive()) Apply(0.0, true, false);
    started = false;
    cycle = 0;
    complete = false;
}

// --- ValueTween --------------------------------------------------------------

template <class T>
void ValueTween<T>::Begin() {
    from_ = get_();
    if (end_ == End::By || relative) {
        to_ = from_ + given_;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        if (end_ == End::ShortestAngles) {
            // Example: from 350 to 10 DeltaAngle is 20, so to_ is 370 and the angle rises by 20
            // instead of falling by 340. Apply still writes the given 10 at the end.
            to_ = from_ + Vec3{Mathf::DeltaAngle(from_.x, given_.x), Mathf::DeltaAngle(from_.y, given_.y),
                               Mathf::DeltaAngle(from_.z, given_.z)};
        } else {
            to_ = given_;
        }
    } else {
        to_ = given_;
    }
}

template <class T>
void ValueTween<T>::Apply(double e, bool, bool) {
    if (e == 1.0) {
        // The exact value asked for, so it reads back as written (90 stays 90).
        set_(end_ == End::By || relative ? to_ : given_);
    } else if (e == 0.0) {
        set_(from_);
    } else {
        set_(LerpValue(from_, to_, static_cast<float>(e)));
    }
}

template class ValueTween<float>;
template class ValueTween<Vec2>;
template class ValueTween<Vec3>;
template class ValueTween<Color>;

// --- ShakeTween --------------------------------------------------------------

ShakeTween::ShakeTween(Transform& t, Vec3 strength, int vibrato, float randomness, bool fadeOut)
    : TweenCore(false), transform_(&t), strength_(strength), vibrato_(std::max(vibrato, 1)),
      randomness_(std::clamp(randomness, 0.f, 180.f)), fadeOut_(fadeOut) {}

void ShakeTween::Begin() {
    startEuler_ = transform_->localEulerAngles();
    // Example: vibrato 10 over 0.5 s gives 5 swings and 6 points. The first and last stay zero; at
    // least 2 swings leave one point between them to move to.
    const int swings = std::max(2, static_cast<int>(std::lround(vibrato_ * duration)));
    points_.assign(static_cast<std::size_t>(swings) + 1, Vec3{});

    const float axes[3] = {strength_.x, strength_.y, strength_.z};
    int active[3] = {0, 0, 0};
    int dims = 0;
    for (int a = 0; a < 3; ++a)
        if (axes[a] != 0.f) active[dims++] = a;
    if (dims == 0) return;

    // Each swing heads back the way the last one came, turned by up to
    // `randomness` degrees. One axis: the swing flips side and its size is the
    // cosine of the turn. Two axes: a direction in their plane. Three: on the sphere.
    float sign = Random::value() < 0.5f ? -1.f : 1.f;
    float angle = Random::Range(0.f, 360.f);
    Vec3 dir3 = Random::insideUnitCircle();
    dir3.z = Random::Range(-1.f, 1.f);
    dir3 = dir3.normalized();
    if (dir3 == Vec3::zero()) dir3 = Vec3::up();
    for (int i = 1; i < swings; ++i) {
        const float turn = Random::Range(-randomness_, randomness_);
        float d[3] = {0, 0, 0};
        if (dims == 1) {
            // A turn of 60 degrees gives half a swing to the other side; above 90 the cosine is
            // negative and the swing stays on the same side. At exactly 0 the old sign is kept for
            // the next swing.
            const float s = i == 1 ? sign : -sign * std::cos(turn * Mathf::Deg2Rad);
            if (s != 0.f) sign = s > 0 ? 1.f : -1.f;
            d[active[0]] = s;
        } else if (dims == 2) {
            angle = i == 1 ? angle : angle + 180.f + turn;
            d[active[0]] = std::cos(angle * Mathf::Deg2Rad);
            d[active[1]] = std::sin(angle * Mathf::Deg2Rad);
        } else {
            if (i > 1) {
                const Vec3 back = -dir3;
                // The cross product gives an axis at right angles to back, so turning about it by
                // turn degrees changes the direction by just that angle. A zero axis, from a
                // random vector along back, means straight back.
                Vec3 axis = Vec3::Cross(back, Vec3{Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f),
                                                   Random::Range(-1.f, 1.f)});
                axis = axis.normalized();
                dir3 = axis == Vec3::zero() ? back : (Quat::AngleAxis(turn, axis) * back).normalized();
            }
            d[0] = dir3.x;
            d[1] = dir3.y;
            d[2] = dir3.z;
        }
        const float fade = fadeOut_ ? 1.f - static_cast<float>(i) / static_cast<float>(swings) : 1.f;
        points_[static_cast<std::size_t>(i)] = Vec3::Scale(Vec3{d[0], d[1], d[2]}, strength_) * fade;
    }
}

void ShakeTween::Apply(double e, bool, bool) {
    if (e <= 0.0 || e >= 1.0 || points_.size() < 2) {
        transform_->setLocalEulerAngles(startEuler_);  // exactly back where it started
        return;
    }
    const float pos = static_cast<float>(e) * static_cast<float>(points_.size() - 1);
    // With 6 points and e = 0.5, pos is 2.5: halfway from point 2 to point 3. An e just under 1
    // can round to 1 as a float, making pos 5; the min keeps i + 1 inside the vector.
    const std::size_t i = std::min(static_cast<std::size_t>(pos), points_.size() - 2);
    const float f = pos - static_cast<float>(i);
    transform_->setLocalEulerAngles(startEuler_ + LerpValue(points_[i], points_[i + 1], f));
}

}  // namespace eng::detail
