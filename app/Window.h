// The game window: 540 x 960 portrait, resizable, high-DPI aware, F11 for
// fullscreen, with an OpenGL 3.3 core context (8-bit stencil for the sprite
// masks) when the driver offers one. The render system draws the logical
// 1080 x 1920 frame offscreen; Present letterboxes it into the window.
// Headless runs open a hidden window on SDL's offscreen driver, so they draw
// through the same code.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

union SDL_Event;
struct SDL_Window;
namespace eng {
struct GlApi;
}

namespace app {

class Window {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    // Initialises SDL video and opens the window. Null and `error` set when no
    // window can be made. A missing GL context is not an error: the window
    // then runs without one and says so in the log.
    static std::unique_ptr<Window> Open(const std::string& title, std::string& error);
    // A hidden window on the offscreen video driver (no display needed).
    // Null with `error` set when the driver or its GL context is missing.
    static std::unique_ptr<Window> OpenOffscreen(std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event: F11 toggles fullscreen, closing the window
    // or SDL_QUIT ends the run; every event is passed to `onEvent` (input).
    // Returns false once the window should close.
    bool PollEvents(const std::function<void(const SDL_Event&)>& onEvent);
    // Shows the render system's last frame letterboxed (or clears when there
    // is none) and swaps.
    void Present();
    // Swap interval 1 (true) or 0. False when the driver refuses or there is no context.
    bool SetVSync(bool on);
    void ToggleFullscreen();

    bool hasGLContext() const { return gl_ != nullptr; }
    SDL_Window* handle() const { return window_; }
    void* glContext() const { return gl_; }
    // Drawable size in pixels.
    void drawableSize(int& w, int& h) const;

    // Window units (SDL mouse and touch positions, origin top-left) ->
    // logical screen pixels (origin bottom-left), through the same letterbox
    // the frame is presented in, high-DPI scale included.
    static eng::Vec2 WindowToScreen(SDL_Window* window, eng::Vec2 windowUnits);

private:
    Window() = default;
    static std::unique_ptr<Window> Create(const std::string& title, uint32_t extraFlags, bool offscreen, std::string& error);
    bool LoadGL(std::string& error);

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;  // SDL_GLContext
    bool fullscreen_ = false;
    bool videoInitialised_ = false;
    // The engine's GL entry points, used to clear when nothing renders.
    std::unique_ptr<eng::GlApi> glApi_;
};

}  // namespace app
