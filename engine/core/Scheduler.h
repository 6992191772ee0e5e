// The world's routine and delayed-call schedulers. Game code reaches them
// through MonoBehaviour::StartCoroutine / Invoke.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace eng {

class MonoBehaviour;
struct Clock;

class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();  // destroys every frame still alive

    // Runs `r` at once up to its first wait; keeps it if it did not finish.
    // Returns the handle (also for a routine that finished at once).
    Coroutine Start(MonoBehaviour& owner, Routine r);
    // Safe from inside the routine itself and from other routines.
    void Stop(const Coroutine& c);
    void StopAll(const MonoBehaviour& owner);
    // Once a frame after Update: resumes every routine whose wait is over, in start order.
    void ResumeDue(const Clock& clock);
    std::size_t liveCount() const;
    bool IsRunning(const Coroutine& c) const;

private:
    struct Entry;
    Entry* Find(uint64_t id) const;
    void Resume(Entry& e, Routine::Handle h);
    void Kill(Entry& e);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;  // start order; dead entries removed when idle
    uint64_t nextId_ = 1;
    std::size_t live_ = 0;
    int busy_ = 0;           // scheduler calls and routine bodies on the stack
    bool resuming_ = false;  // inside ResumeDue
    bool hasDead_ = false;
};

class InvokeScheduler {
public:
    void Schedule(MonoBehaviour& target, std::string_view method, double dueTime);
    void Cancel(const MonoBehaviour& target);
    void Cancel(const MonoBehaviour& target, std::string_view method);
    bool IsPending(const MonoBehaviour& target, std::string_view method) const;
    // Fires every call due at `clock.time`, earliest first, then in scheduling order.
    // Calls scheduled while firing wait for the next frame even with delay 0.
    void FireDue(const Clock& clock);
    std::size_t pendingCount() const { return entries_.size(); }

private:
    struct Key {
        double due;
        uint64_t seq;
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && seq < o.seq); }
    };
    struct Entry {
        Ref<MonoBehaviour> target;
        std::string method;
    };
    std::map<Key, Entry> entries_;  // firing order
    uint64_t nextSeq_ = 1;
};

}  // namespace eng
