// The world's routine and delayed-call schedulers. Game code reaches them
// through MonoBehaviour::StartCoroutine / Invoke.
#pragma once

#include <cstdint>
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
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t nextId_ = 1;
    bool resuming_ = false;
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
    struct Entry {
        Ref<MonoBehaviour> target;
        std::string method;
        double due;
        uint64_t seq;
    };
    std::vector<Entry> entries_;
    uint64_t nextSeq_ = 1;
};

}  // namespace eng
