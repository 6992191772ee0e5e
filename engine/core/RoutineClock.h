// Internal to the routine scheduler: the clock that waits are measured on.
// The scheduler sets it around every resumption, so a wait started inside a
// routine body records the time and frame of the world running it.
#pragma once

#include "engine/core/Time.h"

namespace eng::detail {

// The clock of the innermost running scheduler call; an all-zero clock when
// no scheduler is running (a routine resumed by hand).
const Clock& RoutineClock();

class RoutineClockScope {
public:
    explicit RoutineClockScope(const Clock& clock);
    ~RoutineClockScope();
    RoutineClockScope(const RoutineClockScope&) = delete;
    RoutineClockScope& operator=(const RoutineClockScope&) = delete;

private:
    const Clock* previous_;
};

// Waits count as over this close to their deadline, so that a float
// duration (0.1f is a little above 0.1) or summed frame deltas do not push
// a deadline that falls exactly on a frame into the next one.
inline constexpr double kDeadlineSlack = 1e-5;

}  // namespace eng::detail
