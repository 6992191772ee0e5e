// Routine promise: what each kind of co_await records, nested routines and
// exceptions escaping a routine body. The scheduler (Scheduler.cpp) decides
// when a suspended routine is resumed.
#include "engine/core/Routine.h"

#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RoutineClock.h"

namespace eng {

namespace detail {
namespace {
thread_local const Clock* tCurrentClock = nullptr;
const Clock kNoClock{};
}  // namespace

const Clock& RoutineClock() { return tCurrentClock ? *tCurrentClock : kNoClock; }

RoutineClockScope::RoutineClockScope(const Clock& clock) : previous_(tCurrentClock) { tCurrentClock = &clock; }
RoutineClockScope::~RoutineClockScope() { tCurrentClock = previous_; }
}  // namespace detail

namespace {
// Negative and NaN durations wait for nothing (resumed at the next pass).
double Duration(float seconds) { return seconds > 0 ? static_cast<double>(seconds) : 0.0; }
}  // namespace

void Routine::promise_type::unhandled_exception() {
    Debug::LogError("Routine ended by an exception: " + CurrentExceptionText());
    failed = true;  // the coroutine goes on to its final suspend; the scheduler ends it
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = WaitKind::GameTime;
    until = detail::RoutineClock().time + Duration(w.seconds);
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = WaitKind::RealTime;
    until = detail::RoutineClock().realtime + Duration(w.seconds);
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    until = detail::RoutineClock().frameCount;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    until = detail::RoutineClock().frameCount;
    predicate = std::move(w.predicate);
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitWhile w) {
    wait = WaitKind::While;
    until = detail::RoutineClock().frameCount;
    predicate = std::move(w.predicate);
    return {};
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& nested) {
    return ChildAwaiter{nested.release(), this};
}

// Runs the nested routine at once to its first wait. If it already ended the
// outer routine goes on without suspending. Otherwise the outer one waits on
// it; the scheduler resumes the outer one when the nested one ends. A nested
// routine that failed stays linked so the scheduler ends the whole chain.
bool Routine::promise_type::ChildAwaiter::await_suspend(std::coroutine_handle<>) noexcept {
    child.resume();
    if (child.done() && !child.promise().failed) {
        child.destroy();
        child = {};
        return false;
    }
    child.promise().parent = Handle::from_promise(*self);
    self->wait = WaitKind::Child;
    self->child = child;
    return true;
}

}  // namespace eng
