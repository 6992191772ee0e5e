// The clock of the current world. Game time is scaled by the effective time
// scale; real time is not.
//
// Time holds: the effective scale is 0 while any hold is on, else the game's
// own scale. Something that must stop game time for a while (a full-screen ad)
// takes a hold and releases it, and never touches the game's own value, so a
// game that paused itself (own scale 0) stays paused when the hold ends, and
// a game that sets its own scale during the hold gets that value afterwards. The frame's delta is capped at maximumDeltaTime. Inside the
// fixed steps (FixedUpdate, physics, contact messages) deltaTime is the fixed
// step and time is the fixed-step time.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

struct Clock {
    double time = 0;           // scaled seconds since start (the fixed-step time inside fixed steps)
    double frameTime = 0;      // scaled seconds at the start of this frame's update
    double fixedTime = 0;      // scaled seconds of the last fixed step
    double unscaledTime = 0;   // capped real seconds since start
    double realtime = 0;       // real seconds since start, uncapped
    float deltaTime = 0;
    float frameDeltaTime = 0;  // the frame's scaled delta, kept while deltaTime shows the fixed step
    float unscaledDeltaTime = 0;
    float timeScale = 1;       // the game's own scale (Time::setTimeScale); holds do not change it
    std::vector<int> holds;    // ids of the time holds on, in the order taken
    int nextHoldId = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    double fixedAccumulator = 0;
    int frameCount = 0;
    bool inFixedTimeStep = false;

    // What game time advances by: 0 while a hold is on, else timeScale.
    float effectiveTimeScale() const { return holds.empty() ? timeScale : 0.f; }
};

struct Time {
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float s);
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float fixedTime();
    static float realtimeSinceStartup();
    static double realtimeAsDouble();
    // The effective scale: 0 while any time hold is on, else ownTimeScale().
    static float timeScale();
    // Sets the game's own scale (clamped to >= 0); while a hold is on it takes
    // effect when the last hold is released.
    static void setTimeScale(float s);
    static float ownTimeScale();
    // Stops game time until RemoveHold(id); holds nest (time runs again when
    // every hold is released). Ids are > 0 and never reused within a world.
    static int AddHold();
    // Releases a hold; an unknown or already released id does nothing.
    static void RemoveHold(int id);
    static int holdCount();
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float s);
    static int frameCount();
    static bool inFixedTimeStep();
};

}  // namespace eng
