// The clock of the current world. Game time is scaled by timeScale; real
// time is not. The frame's delta is capped at maximumDeltaTime. Inside the
// fixed steps (FixedUpdate, physics, contact messages) deltaTime is the fixed
// step and time is the fixed-step time.
#pragma once

#include <cstdint>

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
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.f / 3.f;
    double fixedAccumulator = 0;
    int frameCount = 0;
    bool inFixedTimeStep = false;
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
    static float timeScale();
    static void setTimeScale(float s);  // clamped to >= 0
    static float maximumDeltaTime();
    static void setMaximumDeltaTime(float s);
    static int frameCount();
    static bool inFixedTimeStep();
};

}  // namespace eng
