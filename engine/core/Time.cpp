/*
 * Forwards every call to the clock of the current world and keeps no time of its own, so the same
 * call can answer differently once another world is current.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/World.h"

namespace eng {

namespace {
Clock& C() { return World::current().clock(); }
}  // namespace

float Time::deltaTime() { return C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::setFixedDeltaTime(float s) { C().fixedDeltaTime = std::max(s, 0.0001f); }
// Narrowed from double, so precision falls as time grows: at 131072 seconds adjacent floats are
// 1/64 second apart. timeAsDouble avoids this.
float Time::time() { return static_cast<float>(C().time); }
double Time::timeAsDouble() { return C().time; }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(C().realtime); }
double Time::realtimeAsDouble() { return C().realtime; }
float Time::timeScale() { return C().effectiveTimeScale(); }
// NaN fails the comparison and becomes 0, like a negative scale.
void Time::setTimeScale(float s) { C().timeScale = s > 0.f ? s : 0.f; }
float Time::ownTimeScale() { return C().timeScale; }
// Ids come from a counter in the clock and are not reused after removal. Pass the id to RemoveHold
// while the same world is current.
int Time::AddHold() {
    Clock& c = C();
    const int id = c.nextHoldId++;
    c.holds.push_back(id);
    return id;
}
// An id that is not in the list changes nothing.
void Time::RemoveHold(int id) { std::erase(C().holds, id); }
int Time::holdCount() { return static_cast<int>(C().holds.size()); }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
void Time::setMaximumDeltaTime(float s) { C().maximumDeltaTime = std::max(s, 0.0001f); }
int Time::frameCount() { return C().frameCount; }
bool Time::inFixedTimeStep() { return C().inFixedTimeStep; }

}  // namespace eng
