// The inside of tweens and sequences, shared by Tween.cpp, Sequence.cpp and
// TweenSystem.cpp. Game code uses the handles in Tween.h and Sequence.h.
//
// Timeline of one tween or sequence: `delay`, then `loops` cycles of
// `duration` each. A cycle plays forward, or, for Yoyo loops, every second
// cycle plays backward (the forward cycle mirrored in time). Goto(t) puts the
// whole timeline at time t (delay included) and reports what was crossed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace eng::detail {

class TweenSystem;

class TweenCore {
public:
    explicit TweenCore(bool isSequence) : isSequence(isSequence) {}
    virtual ~TweenCore() = default;
    TweenCore(const TweenCore&) = delete;
    TweenCore& operator=(const TweenCore&) = delete;

    // --- settings ----------------------------------------------------------
    const bool isSequence;
    Ease ease = kDefaultEase;
    float delay = 0;
    double duration = 0;  // one cycle; a sequence's is its timeline length
    int loops = 1;        // -1: for ever (inside a sequence: once)
    LoopType loopType = LoopType::Restart;
    bool relative = false;
    std::function<void()> onComplete, onStepComplete, onUpdate;
    // The object the tween writes to (null for sequences and free tweens) and
    // the object it is linked to; the tween dies silently with either.
    std::shared_ptr<Life> target, link;

    // --- state -------------------------------------------------------------
    TweenSystem* system = nullptr;  // set while it is a root tween
    TweenCore* parent = nullptr;    // the sequence it was put into
    double elapsed = 0;             // root tweens: game time since creation, delay included
    int64_t cycle = 0;              // the cycle the timeline is in
    int64_t reportedSteps = 0;      // OnStepComplete calls made (this parent cycle, when nested)
    bool reportedComplete = false;
    bool started = false;           // start values captured
    bool complete = false;          // at the end of its last cycle
    bool killed = false;
    bool paused = false;
    bool appliedEarly = false;      // a zero-length tween already written by its creating call
    uint64_t serial = 0;            // bumped by every Goto of the root, so callbacks that
                                    // move or kill the tween stop the pass they were called from

    // Loops as played: `loops`, with endless ones counted once inside a sequence
    // and zero-length ones (which would loop for ever in no time) once.
    int64_t EffectiveLoops() const;
    // Delay plus every cycle; infinity for an endless root tween.
    double TotalDuration() const;
    TweenCore& Root();
    // The target and the link are alive (or not set).
    bool TargetAlive() const;
    // Marks this one (and a sequence's children) killed.
    virtual void MarkKilled();

    // Puts the timeline at `t` (delay included). `report`: fire callbacks.
    // `allowStart`: it may start (capture start values) here; a sequence
    // rewinding over a tween it never reached does not start it.
    void Goto(double t, bool report, bool allowStart);
    // Goto for a root tween: a throwing getter, setter or start ends that tween only.
    void GotoSafely(double t);
    // Brings derived figures up to date before playing (a sequence's lengths).
    virtual void Prepare() {}
    // Forgets which steps and completion were reported (a parent cycle begins).
    virtual void ResetReports();

    // Writes the end value inside the creating call (zero-length tweens), and
    // undoes that when a later setting or a sequence changes the plan.
    void ApplyEarlyIfInstant();
    void UndoEarlyApply();

    // Runs a callback with the engine's rule for script faults (logged, play goes on).
    static void Fire(const std::function<void()>& fn);

protected:
    // Captures the start values.
    virtual void Begin() {}
    // Writes the state at eased progress `e` of the current cycle (exactly 0
    // and 1 at the ends; double so a Linear sequence hits its callbacks on time).
    virtual void Apply(double e, bool forwardLeg, bool report) = 0;
    // A new cycle begins (after the previous one was played to its end).
    virtual void EnterCycle(bool report) {}

private:
    bool ForwardLeg(int64_t c) const { return loopType == LoopType::Restart || (c % 2) == 0; }
    void ApplyCycle(int64_t c, double within, bool report);
    // The pass that called a callback must stop: killed, or moved by it.
    bool Interrupted(uint64_t passSerial) { return killed || Root().serial != passSerial; }
};

// Tweens of one value between a start and an end.
template <class T>
class ValueTween final : public TweenCore {
public:
    enum class End {
        To,              // the given value
        By,              // start + the given value
        ShortestAngles,  // the given Euler angles, each axis the short way round
    };
    ValueTween(std::function<T()> get, std::function<void(T)> set, T given, End end)
        : TweenCore(false), get_(std::move(get)), set_(std::move(set)), given_(given), end_(end) {}

protected:
    void Begin() override;
    void Apply(double e, bool forwardLeg, bool report) override;

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T given_;
    End end_;
    T from_{}, to_{};
};

// A rotation shake: the local Euler angles swing through random points
// around the start rotation and come back to it.
class ShakeTween final : public TweenCore {
public:
    ShakeTween(Transform& t, Vec3 strength, int vibrato, float randomness, bool fadeOut);

protected:
    void Begin() override;
    void Apply(double e, bool forwardLeg, bool report) override;

private:
    Transform* transform_;
    Vec3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    Vec3 startEuler_;
    std::vector<Vec3> points_;  // offsets; the first and the last are zero
};

// A timeline of tweens and callbacks.
class SequenceCore final : public TweenCore {
public:
    SequenceCore() : TweenCore(true) { ease = Ease::Linear; }

    struct Item {
        double at = 0;
        double length = 0;                  // tweens: their whole timeline
        std::shared_ptr<TweenCore> tween;   // or
        std::function<void()> callback;
        bool fired = false;                 // this cycle
    };

    // Timeline building; false (with the reason logged) when refused.
    bool Add(double at, std::shared_ptr<TweenCore> tween, const char* what);
    bool AddCallback(double at, std::function<void()> fn, const char* what);
    bool AddInterval(double seconds, const char* what);
    bool Prepend(double seconds, const char* what);
    double lastStart = 0;  // where the last thing added starts (for Join)

    void MarkKilled() override;
    void ResetReports() override;
    // Item lengths and the timeline length again, in case a tween inside
    // changed its settings after it was added.
    void Prepare() override;

protected:
    void Begin() override;
    void Apply(double e, bool forwardLeg, bool report) override;
    void EnterCycle(bool report) override;

private:
    bool CanEdit(const char* what) const;
    void Insert(Item item);
    // Moves the play head and every tween it crosses; fires the callbacks it reaches.
    void MoveHead(double to, bool forwardLeg, bool report);

    std::vector<Item> items_;  // by start time; equal times in the order added
    double head_ = 0;
};

// The tweens of one world, advanced in its FramePhase::Tweens hook.
class TweenSystem {
public:
    // The system of `w`, installed on first use in the world's context with
    // a Tweens-phase hook; it lives exactly as long as the world.
    static TweenSystem& For(World& w);
    ~TweenSystem();
    // The world a tween on `target` belongs to (the current world without one).
    static World& WorldOf(const Object* target);

    void Add(std::shared_ptr<TweenCore> t);
    void Update(double dt);
    // Kills the root tweens and sequences whose target or link is `target`
    // (or, for a game object, one of its components).
    int KillTweensOf(const Object& target, bool complete);
    int KillAll(bool complete);
    int ActiveCount() const;

private:
    std::vector<std::shared_ptr<TweenCore>> tweens_;
    World* world_ = nullptr;
    int hookId_ = 0;
};

// The handle's way to its core.
struct TweenAccess {
    static std::shared_ptr<TweenCore> Lock(const Tween& t);
    static Tween Make(const std::shared_ptr<TweenCore>& core);
    static Sequence MakeSequence(const std::shared_ptr<SequenceCore>& core);
};

}  // namespace eng::detail
