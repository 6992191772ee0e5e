// Routine and delayed-call schedulers of a world.
//
// Routines: each started routine is an entry holding its outermost frame; a
// routine waiting on a nested one links to it through promise.child, so the
// frame to test and resume is the innermost of that chain. An entry whose
// body is on the stack (running) is never destroyed under it: stopping it
// only marks it, and the frames go when the body next suspends or returns.
// Entries stay in the vector, dead, until no scheduler call or body is on
// the stack, so indices and references held by outer calls stay valid.
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/RoutineClock.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace eng {

using Handle = Routine::Handle;
using WaitKind = Routine::WaitKind;

namespace {

Handle Leaf(Handle h) {
    while (h.promise().wait == WaitKind::Child && h.promise().child) h = h.promise().child;
    return h;
}

// Innermost frame first, as a call stack unwinds.
void DestroyChain(Handle root) {
    Handle h = Leaf(root);
    while (h) {
        Handle up = h == root ? Handle{} : h.promise().parent;
        h.destroy();
        h = up;
    }
}

}  // namespace

struct RoutineScheduler::Entry {
    uint64_t id = 0;
    Ref<MonoBehaviour> owner;
    Handle root;                 // null once the routine is over
    bool running = false;        // its body (or its wait's predicate) is on the stack
    bool stopRequested = false;  // stopped while running: destroyed when it suspends
};

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    ++busy_;
    // Frame destructors may start or stop routines; new entries are reached too.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        e.running = false;
        Kill(e);
    }
    --busy_;
}

RoutineScheduler::Entry* RoutineScheduler::Find(uint64_t id) const {
    // Ids grow with start order, which the vector keeps.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const std::unique_ptr<Entry>& e, uint64_t v) { return e->id < v; });
    return it != entries_.end() && (*it)->id == id ? it->get() : nullptr;
}

void RoutineScheduler::Kill(Entry& e) {
    if (!e.root) return;
    if (e.running) {
        e.stopRequested = true;
        return;
    }
    Handle root = std::exchange(e.root, {});  // cleared first: frame destructors may call back in
    --live_;
    hasDead_ = true;
    ++busy_;
    DestroyChain(root);
    --busy_;
}

void RoutineScheduler::Compact() {
    if (busy_ != 0 || !hasDead_) return;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->root; });
    hasDead_ = false;
}

// Resumes frame `h` of entry `e`. When the innermost frame ends and it is a
// nested routine, its parent goes on at once, up the chain. A finished
// outermost frame, a failure anywhere or a stop request ends the entry.
void RoutineScheduler::Resume(Entry& e, Handle h) {
    e.running = true;
    ++busy_;
    for (;;) {
        h.resume();
        Handle leaf = Leaf(h);
        if (!leaf.done() || e.stopRequested) break;
        Routine::promise_type& p = leaf.promise();
        if (p.failed || !p.parent) break;
        Handle parent = p.parent;
        parent.promise().child = {};
        parent.promise().wait = WaitKind::None;
        leaf.destroy();
        h = parent;
    }
    --busy_;
    e.running = false;
    if (e.stopRequested || Leaf(e.root).done()) Kill(e);
}

Coroutine RoutineScheduler::Start(MonoBehaviour& owner, Routine r) {
    GameObject& go = owner.gameObject();
    if (!go.activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + go.name + "' is inactive!");
        return {};  // `r` destroys the unstarted frame
    }
    Handle h = r.release();
    if (!h) return {};
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = &owner;
    entry->root = h;
    Entry& e = *entry;
    const uint64_t id = e.id;
    entries_.push_back(std::move(entry));
    ++live_;
    {
        detail::RoutineClockScope clock(go.world().clock());
        Resume(e, h);
    }
    Compact();
    return Coroutine(id);
}

void RoutineScheduler::Stop(const Coroutine& c) {
    if (!c) return;
    if (Entry* e = Find(c.id())) Kill(*e);
    Compact();
}

void RoutineScheduler::StopAll(const MonoBehaviour& owner) {
    ++busy_;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        if (!e.root) continue;
        MonoBehaviour* o = e.owner.get();
        if (!o || o == &owner) Kill(e);
    }
    --busy_;
    Compact();
}

void RoutineScheduler::ResumeDue(const Clock& clock) {
    if (resuming_) return;
    resuming_ = true;
    ++busy_;
    detail::RoutineClockScope clockScope(clock);
    // Routines started during this pass sit past `n` and wait for the next one.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Entry& e = *entries_[i];
        if (!e.root) continue;
        if (!e.owner) {
            Kill(e);
            continue;
        }
        Handle leaf = Leaf(e.root);
        Routine::promise_type& p = leaf.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::None: due = true; break;
            case WaitKind::Child: due = false; break;  // resumed when the nested routine ends
            case WaitKind::Frame: due = clock.frameCount > p.until; break;
            case WaitKind::GameTime: due = clock.effectiveTimeScale() > 0 && clock.time + detail::kDeadlineSlack >= p.until; break;
            case WaitKind::RealTime: due = clock.realtime + detail::kDeadlineSlack >= p.until; break;
            case WaitKind::Until:
            case WaitKind::While: {
                if (!(clock.frameCount > p.until)) break;
                const bool until = p.wait == WaitKind::Until;
                // The predicate is game code: it may stop this routine or its owner.
                e.running = true;
                try {
                    const bool holds = p.predicate ? p.predicate() : until;
                    due = holds == until;
                } catch (...) {
                    Debug::LogError("Routine ended by an exception in its wait condition: " + CurrentExceptionText());
                    e.stopRequested = true;
                }
                e.running = false;
                if (e.stopRequested || !e.owner) {
                    Kill(e);
                    continue;
                }
                break;
            }
        }
        if (!due) continue;
        p.wait = WaitKind::None;
        p.predicate = nullptr;
        Resume(e, leaf);
    }
    --busy_;
    resuming_ = false;
    Compact();
}

std::size_t RoutineScheduler::liveCount() const { return live_; }

bool RoutineScheduler::IsRunning(const Coroutine& c) const {
    if (!c) return false;
    const Entry* e = Find(c.id());
    return e && e->root && !e->stopRequested;
}

// ---------------------------------------------------------------------------

void InvokeScheduler::Schedule(MonoBehaviour& target, std::string_view method, double dueTime) {
    const MethodInfo* mi = target.type().FindMethod(method);
    if (!mi || mi->arg != ArgKind::None) {
        Debug::LogError("Trying to Invoke method: " + target.type().name + "." + std::string(method) +
                        " couldn't be called.");
        return;
    }
    entries_.emplace(Key{dueTime, nextSeq_++}, Entry{Ref<MonoBehaviour>(&target), std::string(method)});
}

void InvokeScheduler::Cancel(const MonoBehaviour& target) {
    std::erase_if(entries_, [&](const auto& kv) {
        const MonoBehaviour* t = kv.second.target.get();
        return !t || t == &target;
    });
}

void InvokeScheduler::Cancel(const MonoBehaviour& target, std::string_view method) {
    std::erase_if(entries_, [&](const auto& kv) {
        const MonoBehaviour* t = kv.second.target.get();
        return !t || (t == &target && kv.second.method == method);
    });
}

bool InvokeScheduler::IsPending(const MonoBehaviour& target, std::string_view method) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& kv) {
        return kv.second.target.get() == &target && kv.second.method == method;
    });
}

void InvokeScheduler::FireDue(const Clock& clock) {
    if (clock.effectiveTimeScale() <= 0) return;  // game time stands still
    const uint64_t firstNew = nextSeq_;
    const double now = clock.time + detail::kDeadlineSlack;
    // Called methods may schedule and cancel: no iterator is held across a call.
    auto it = entries_.begin();
    while (it != entries_.end() && it->first.due <= now) {
        if (it->first.seq >= firstNew) {  // scheduled while firing: next frame
            ++it;
            continue;
        }
        const Key key = it->first;
        Entry entry = std::move(it->second);
        entries_.erase(it);
        if (MonoBehaviour* t = entry.target.get()) {
            try {
                CallMethod(*t, entry.method);
            } catch (...) {
                Debug::LogError("Invoked method " + t->type().name + "." + entry.method + " failed: " + CurrentExceptionText());
            }
        }
        it = entries_.upper_bound(key);
    }
}

}  // namespace eng
