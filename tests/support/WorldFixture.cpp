#include "support/WorldFixture.h"

#include <cmath>

namespace testkit {

void StepFrames(eng::World& world, int frames, double dt) {
    for (int i = 0; i < frames; ++i) world.Tick(dt);
}

int FramesFor(double seconds) {
    if (!(seconds > 0)) return 0;
    return int(std::lround(seconds * 60.0));
}

void StepSeconds(eng::World& world, double seconds) { StepFrames(world, FramesFor(seconds)); }

WorldTest::RestoreCurrent::~RestoreCurrent() {
    // The world puts back the world current at its birth; this covers a test
    // that made yet another world current and left it so.
    if (previous && eng::World::currentOrNull() != previous) previous->makeCurrent();
}

}  // namespace testkit
