// The world fixture and the frame stepper: a fresh eng::World, current for
// the test, stepped at the game's 1/60 s frame; the world that was current
// before comes back when the test ends.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace testkit {

// The frame length every stepped test uses.
constexpr double kFrameSeconds = 1.0 / 60.0;

// Runs `frames` frames of `dt` seconds each.
void StepFrames(eng::World& world, int frames, double dt = kFrameSeconds);
// Runs `seconds` of 1/60 s frames, rounded to the nearest whole frame as the
// runner's --seconds does (0.1 s is 6 frames, 0.11 s is 7, 0.105 s is 6).
void StepSeconds(eng::World& world, double seconds);
// Frames StepSeconds runs for `seconds`.
int FramesFor(double seconds);

// Base of the tests that build objects in a world of their own. The world is
// made current before the test body and destroyed after TearDown of the
// derived fixture; the previously current world is current again afterwards.
class WorldTest : public ::testing::Test {
protected:
    void Step(int frames = 1, double dt = kFrameSeconds) { StepFrames(world, frames, dt); }
    void StepFor(double seconds) { StepSeconds(world, seconds); }

private:
    // Declared before the world, so it acts after the world is gone.
    struct RestoreCurrent {
        eng::World* previous = eng::World::currentOrNull();
        ~RestoreCurrent();
    } restore_;

protected:
    eng::World world;
};

}  // namespace testkit
