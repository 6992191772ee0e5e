// The game window for windowed runs: 540 x 960 portrait, resizable, with an
// OpenGL 3.3 core context when the driver offers one. Until the renderer
// draws into it, each frame clears to the background colour and swaps.
#pragma once

#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace app {

class Window {
public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    // Initialises SDL video and opens the window. Null and `error` set when no
    // window can be made. A missing GL context is not an error: the window
    // then runs without one and says so in the log.
    static std::unique_ptr<Window> Open(const std::string& title, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event: F11 toggles fullscreen, closing the window
    // or SDL_QUIT ends the run; every event is passed to `onEvent` (input).
    // Returns false once the window should close.
    bool PollEvents(const std::function<void(const SDL_Event&)>& onEvent);
    // Clears to the background colour and presents the frame.
    void Present();
    // Swap interval 1 (true) or 0. False when the driver refuses or there is no context.
    bool SetVSync(bool on);
    void ToggleFullscreen();

    bool hasGLContext() const { return gl_ != nullptr; }
    SDL_Window* handle() const { return window_; }
    void* glContext() const { return gl_; }
    // Drawable size in pixels.
    void drawableSize(int& w, int& h) const;

private:
    Window() = default;
    bool LoadGL();

    SDL_Window* window_ = nullptr;
    void* gl_ = nullptr;  // SDL_GLContext
    bool fullscreen_ = false;
    bool videoInitialised_ = false;
    // The few GL 1.x entry points used to clear, fetched through SDL so the
    // runner does not link libGL itself.
    void (*glViewport_)(int, int, int, int) = nullptr;
    void (*glClearColor_)(float, float, float, float) = nullptr;
    void (*glClear_)(unsigned) = nullptr;
};

}  // namespace app
