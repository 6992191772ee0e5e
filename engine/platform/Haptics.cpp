#include "engine/platform/Haptics.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Text.h"

namespace eng {

namespace {

struct HapticsState {
    bool haptics = true;
    bool advanced = true;
    int played = 0;
    // The rumble device of a windowed run; opened once per SDL haptic session.
    SDL_Haptic* device = nullptr;
    bool probed = false;
};

HapticsState& state() {
    static HapticsState s;
    return s;
}

float Unit(float v) { return std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

// The first haptic device that can rumble, or null. Only windowed runs look
// (headless runs are tests and tools: no device, the log line instead).
SDL_Haptic* Device() {
    HapticsState& s = state();
    if (Application::isHeadless) return nullptr;
    // SDL_Quit closes every device; a later run must probe again.
    if (s.probed && SDL_WasInit(SDL_INIT_HAPTIC) == 0) {
        s.device = nullptr;
        s.probed = false;
    }
    if (s.probed) return s.device;
    s.probed = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) {
        Debug::Log(std::string("Haptics: no haptic subsystem (") + SDL_GetError() + ")");
        return nullptr;
    }
    if (SDL_NumHaptics() < 1) return nullptr;
    SDL_Haptic* h = SDL_HapticOpen(0);
    if (!h) return nullptr;
    if (SDL_HapticRumbleInit(h) != 0) {
        SDL_HapticClose(h);
        return nullptr;
    }
    s.device = h;
    return h;
}

}  // namespace

bool Haptics::SupportsHaptics() { return state().haptics; }
bool Haptics::MeetsAdvancedRequirements() { return state().haptics && state().advanced; }

void Haptics::PlayConstant(float amplitude, float frequency, float seconds) {
    // A device without haptics never vibrates; nothing is reported.
    if (!SupportsHaptics()) return;
    amplitude = Unit(amplitude);
    frequency = Unit(frequency);
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    ++state().played;
    if (SDL_Haptic* h = Device()) {
        const Uint32 ms = static_cast<Uint32>(std::lround(std::min(seconds, 60.f) * 1000.f));
        if (SDL_HapticRumblePlay(h, amplitude, ms) == 0) return;
    }
    Debug::Log("Haptics: constant pattern amplitude " + ShortestFloat(amplitude) + ", frequency " +
               ShortestFloat(frequency) + ", " + ShortestFloat(seconds) + " s (no haptic device)");
}

void Haptics::SetSupport(bool haptics, bool advanced) {
    state().haptics = haptics;
    state().advanced = advanced;
}

int Haptics::playCount() { return state().played; }
void Haptics::ResetCount() { state().played = 0; }

}  // namespace eng
