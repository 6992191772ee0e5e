/*
 * Builds a timeline of tweens and callbacks and plays it by moving one play head. The Sequence
 * handle methods lock the shared core and add items, which stay sorted by start time; editing ends
 * once the sequence has started. During playback Begin settles the lengths, EnterCycle readies the
 * items for a cycle, and Apply turns progress into a time for MoveHead. MoveHead then positions
 * the child tweens and fires the callbacks, and it stops early if one of them kills or moves the
 * sequence.
 */
#include "engine/anim/Sequence.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/TweenCore.h"
#include "engine/core/Log.h"

namespace eng {

using detail::SequenceCore;
using detail::TweenAccess;
using detail::TweenCore;

namespace detail {

namespace {
bool CheckedTime(double& t, const char* what, const char* which) {
    // NaN fails the first comparison, and isfinite rejects infinity.
    if (t >= 0 && std::isfinite(t)) return true;
    Debug::LogError(std::string("Sequence.") + what + ": " + which + " must be a finite number >= 0, got " +
                    std::to_string(t));
    return false;
}
}  // namespace

// Editing a killed sequence is refused silently, while editing a started one is logged.
bool SequenceCore::CanEdit(const char* what) const {
    if (killed) return false;
    if (started) {
        Debug::LogError(std::string("Sequence.") + what +
                        ": the sequence has already started playing; build it before its first update");
        return false;
    }
    return true;
}

void SequenceCore::Insert(Item item) {
    // After every item that starts at the same time or earlier: equal times keep the order added.
    auto pos = std::upper_bound(items_.begin(), items_.end(), item.at,
                                [](double at, const Item& i) { return at < i.at; });
    items_.insert(pos, std::move(item));
}

// All checks come before the first change, so a rejected tween is left as it was and can still
// play on its own.
bool SequenceCore::Add(double at, std::shared_ptr<TweenCore> tween, const char* what) {
    if (!CanEdit(what)) return false;
    if (!CheckedTime(at, what, "the time")) return false;
    if (!tween) {
        Debug::LogError(std::string("Sequence.") + what + ": the tween is no longer active (over or killed)");
        return false;
    }
    if (tween->parent) {
        Debug::LogError(std::string("Sequence.") + what + ": the tween is already inside a sequence");
        return false;
    }
    // The walk starts at this sequence and climbs through its parents. It catches an outer
    // sequence being added to one nested inside it, which the parent test above misses when that
    // outer sequence is the root.
    for (const TweenCore* p = this; p; p = p->parent)
        if (p == tween.get()) {
            Debug::LogError(std::string("Sequence.") + what + ": a sequence cannot contain itself");
            return false;
        }
    // A tween that counts as started only because its start was applied early is still accepted;
    // that early effect is undone below.
    if (tween->started && !tween->appliedEarly) {
        Debug::LogError(std::string("Sequence.") + what + ": the tween has already started playing on its own");
        return false;
    }
    tween->UndoEarlyApply();  // it starts when the play head reaches it
    tween->parent = this;     // from now on the sequence moves it; its world's list drops it
    Item item;
    item.at = at;
    // The length has to be read before the move two lines down empties the pointer.
    item.length = tween->TotalDuration();
    item.tween = std::move(tween);
    // An item can overlap others, so the end only moves when this one outlasts them. Appending 2 s
    // and then joining 3 s gives starts 0 and 0 and a duration of 3, and the next Append starts at
    // 3.
    duration = std::max(duration, at + item.length);
    lastStart = at;
    Insert(std::move(item));
    return true;
}

bool SequenceCore::AddCallback(double at, std::function<void()> fn, const char* what) {
    if (!CanEdit(what)) return false;
    if (!CheckedTime(at, what, "the time")) return false;
    if (!fn) {
        Debug::LogError(std::string("Sequence.") + what + ": empty callback");
        return false;
    }
    Item item;
    item.at = at;
    item.callback = std::move(fn);
    duration = std::max(duration, at);
    lastStart = at;
    Insert(std::move(item));
    return true;
}

bool SequenceCore::AddInterval(double seconds, const char* what) {
    if (!CanEdit(what) || !CheckedTime(seconds, what, "the interval")) return false;
    // The gap counts as the latest addition. With a duration of 2, an interval of 1 sets lastStart
    // to 2 and duration to 3, so a Join lands at 2 and an Append at 3.
    lastStart = duration;
    duration += seconds;
    return true;
}

bool SequenceCore::Prepend(double seconds, const char* what) {
    if (!CanEdit(what) || !CheckedTime(seconds, what, "the interval")) return false;
    // Shifting every item by the same amount keeps the list sorted, so no new sort is needed.
    for (Item& i : items_) i.at += seconds;
    duration += seconds;
    lastStart += seconds;
    return true;
}

void SequenceCore::Prepare() {
    for (Item& i : items_) {
        if (!i.tween) continue;
        // The child goes first because a nested sequence may lengthen its own duration while
        // preparing. The length stored by Add is then refreshed, and duration can only grow, which
        // keeps trailing intervals.
        i.tween->Prepare();
        i.length = i.tween->TotalDuration();
        duration = std::max(duration, i.at + i.length);
    }
}

void SequenceCore::Begin() {
    if (!parent) Prepare();  // a nested sequence was prepared with its root
    head_ = 0;
}

void SequenceCore::MarkKilled() {
    killed = true;
    for (Item& i : items_)
        if (i.tween) i.tween->MarkKilled();
}

void SequenceCore::ResetReports() {
    TweenCore::ResetReports();
    for (Item& i : items_) {
        i.fired = false;
        if (i.tween) i.tween->ResetReports();
    }
}

// Clearing fired lets each callback run again in the new cycle.
void SequenceCore::EnterCycle(bool report) {
    for (Item& i : items_) {
        i.fired = false;
        if (i.tween) i.tween->ResetReports();
    }
    // A Restart cycle rewinds every tween to its start values (latest first),
    // quietly; a Yoyo cycle plays back from where the last one ended.
    if (loopType == LoopType::Restart) MoveHead(0, false, false);
}

void SequenceCore::Apply(double e, bool forwardLeg, bool report) {
    // A value above 1 cannot push the head past the end. Below 1 the time is proportional: e =
    // 0.25 with a duration of 4 puts the head at 1 second.
    MoveHead(e >= 1.0 ? duration : e * duration, forwardLeg, report);
}

void SequenceCore::MoveHead(double to, bool forwardLeg, bool report) {
    const double from = head_;
    // The new position is stored before any item runs, so a callback that moves the sequence again
    // starts from here.
    head_ = to;
    const bool ahead = to >= from;
    const double lo = std::min(from, to), hi = std::max(from, to);
    // A callback may restart or move the whole tree; a changed root serial afterwards tells this
    // pass that it is out of date.
    const uint64_t pass = Root().serial;
    // One item; true when the pass must stop (killed or moved by a callback).
    auto visit = [&](Item& it) {
        if (it.tween) {
            TweenCore& t = *it.tween;
            // Only tweens that overlap the stretch from lo to hi are touched. Moving from 1 to 2.5
            // skips a tween that ended at 0.5 but reaches one that starts at 2.
            if (t.killed || it.at > hi || it.at + it.length < lo) return false;
            if (!t.TargetAlive()) {
                t.MarkKilled();  // its object is gone: the rest of the sequence goes on
                return false;
            }
            // The clamp lands a tween that was passed in one step exactly on its end: at 1.2 with
            // length 0.5, a head at 2.5 gives 1.3, cut to 0.5.
            t.Goto(std::clamp(to - it.at, 0.0, it.length), report && forwardLeg, ahead);
        } else if (report && !it.fired && (forwardLeg ? it.at <= to : it.at >= to)) {
            // Set before the call, so a callback that re-enters this sequence does not fire itself
            // again.
            it.fired = true;
            Fire(it.callback);
        }
        return killed || Root().serial != pass;
    };
    if (ahead) {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (visit(items_[i])) return;
    } else {
        // Going backwards, later items are rewound first, so where two tweens drive the same value
        // the earlier one has the last word. The test decrements i after comparing, which lets the
        // unsigned index reach 0 without wrapping.
        for (std::size_t i = items_.size(); i-- > 0;)
            if (visit(items_[i])) return;
    }
}

}  // namespace detail

// --- handle ------------------------------------------------------------------

namespace {
// keep holds shared ownership so the raw pointer stays valid while the caller uses it. The result
// is null for a handle whose tween is gone or is not a sequence, and the builder methods then do
// nothing but return themselves for chaining.
SequenceCore* Core(const Tween& t, std::shared_ptr<TweenCore>& keep) {
    keep = TweenAccess::Lock(t);
    return keep && keep->isSequence ? static_cast<SequenceCore*>(keep.get()) : nullptr;
}
}  // namespace

Sequence& Sequence::Append(Tween tween) {
    std::shared_ptr<TweenCore> keep;
    if (SequenceCore* s = Core(*this, keep)) s->Add(s->duration, TweenAccess::Lock(tween), "Append");
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    std::shared_ptr<TweenCore> keep;
    if (SequenceCore* s = Core(*this, keep)) s->Add(s->lastStart, TweenAccess::Lock(tween), "Join");
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    std::shared_ptr<TweenCore> keep;
    if (SequenceCore* s = Core(*this, keep)) s->Add(atSeconds, TweenAccess::Lock(tween), "Insert");
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    std::shared_ptr<TweenCore> keep;
    if (SequenceCore* s = Core(*this, keep)) s->AddInterval(seconds, "AppendInterval");
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    std::shared_ptr<TweenCore> keep;
    if (SequenceCore* s = Core(*this, keep)) s->Prepend(seconds, "PrependInterval");
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    std::shared_ptr<TweenCore> keep;
    if (SequenceCore* s = Core(*this, keep)) s->AddCallback(s->duration, std::move(fn), "AppendCallback");
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    std::shared_ptr<TweenCore> keep;
    if (SequenceCore* s = Core(*this, keep)) s->AddCallback(atSeconds, std::move(fn), "InsertCallback");
    return *this;
}

}  // namespace eng
