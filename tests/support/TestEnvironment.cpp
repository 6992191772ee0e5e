// The test program draws and plays through SDL's offscreen video and dummy
// audio drivers unless the caller chose others, so it needs no display or
// sound device however it is started (CTest, by hand, from a debugger).
#include <cstdlib>

namespace {
const bool kDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();
}  // namespace
