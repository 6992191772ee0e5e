// The test program draws and plays through SDL's offscreen video and dummy
// audio drivers unless the caller chose others, so it needs no display or
// sound device however it is started (CTest, by hand, from a debugger).
//
// The software rasteriser starts one thread per core in every GL context.
// CTest runs many drawing tests (and the game as child processes) at once, so
// that oversubscribes the machine many times over, and the leak checker's stop
// of every thread at exit is then the step that fails now and again. Two
// rasteriser threads per context are plenty for 1080 x 1920 test frames.
#include <cstdlib>

namespace {
const bool kDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    return true;
}();
}  // namespace
