// Turns SDL events into InputSystem calls: real touches, the left mouse
// button as a finger for desktop players, and Esc / the phone's back key.
//
// Positions are mapped from window pixels (SDL's, origin top-left, y down) to
// logical screen pixels (origin bottom-left, y up) by a settable function. The
// default assumes the window shows the logical screen scaled to fit and
// centred, with bars on the long sides (letterboxing); the renderer replaces
// it with its own viewport mapping.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class SdlInput {
public:
    using WindowToScreen = std::function<Vec2(Vec2 windowPx)>;

    // With a window, its current size feeds the default mapping; without one
    // (tests, headless) the size comes from SetWindowSize or resize events.
    explicit SdlInput(SDL_Window* window = nullptr);

    // Feeds one event to the InputSystem; true when it was an input event we use.
    bool HandleEvent(const SDL_Event& e);

    // An empty function restores the letterbox default.
    void SetWindowToScreen(WindowToScreen fn);
    Vec2 MapToScreen(Vec2 windowPx) const;

    void SetWindowSize(int w, int h);
    // Window size in SDL window units (the units of mouse coordinates).
    void windowSize(int& w, int& h) const;

    // The logical screen (screenW x screenH) scaled to fit a window of
    // windowW x windowH and centred: window pixel -> logical pixel, y flipped.
    static Vec2 Letterbox(Vec2 windowPx, int windowW, int windowH, int screenW, int screenH);

private:
    // A pointer the InputSystem knows as a finger: the mouse or one SDL finger.
    struct Pointer {
        bool mouse = false;
        std::int64_t touchId = 0, sdlFinger = 0;
        int fingerId = 0;
    };
    int Acquire(bool mouse, std::int64_t touchId, std::int64_t sdlFinger);
    const Pointer* FindPointer(bool mouse, std::int64_t touchId, std::int64_t sdlFinger) const;
    void Release(const Pointer* p);
    void CancelPointers();
    Vec2 FromNormalized(float nx, float ny) const;

    SDL_Window* window_ = nullptr;
    int windowW_ = 1080, windowH_ = 1920;
    WindowToScreen mapping_;
    std::vector<Pointer> pointers_;  // fingers currently down
};

}  // namespace eng
