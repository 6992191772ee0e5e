#include "app/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"

namespace app {

namespace {
// GL constants used here (values fixed by the GL headers).
constexpr unsigned kGlColorBufferBit = 0x00004000;
constexpr unsigned kGlDepthBufferBit = 0x00000100;
constexpr unsigned kGlStencilBufferBit = 0x00000400;

// A soft sky blue behind the game until the renderer draws over it.
constexpr float kClear[4] = {0.55f, 0.78f, 0.93f, 1.0f};
}  // namespace

std::unique_ptr<Window> Window::Open(const std::string& title, std::string& error) {
    std::unique_ptr<Window> w(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    w->videoInitialised_ = true;

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);  // sprite masks

    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                  kDefaultHeight, flags | SDL_WINDOW_OPENGL);
    if (!w->window_) {
        // Some drivers have no GL at all; a plain window still runs the game loop.
        eng::Debug::LogWarning(std::string("Window: no OpenGL window (") + SDL_GetError() + "); opening a plain one");
        w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                      kDefaultHeight, flags);
    }
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_GetWindowFlags(w->window_) & SDL_WINDOW_OPENGL) {
        w->gl_ = SDL_GL_CreateContext(w->window_);
        if (!w->gl_) {
            eng::Debug::Log(std::string("Window: no OpenGL 3.3 core context (") + SDL_GetError() +
                            "); running without drawing");
        } else if (!w->LoadGL()) {
            eng::Debug::Log("Window: OpenGL entry points missing; running without drawing");
            SDL_GL_DeleteContext(w->gl_);
            w->gl_ = nullptr;
        }
    }
    return w;
}

Window::~Window() {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::LoadGL() {
    glViewport_ = reinterpret_cast<void (*)(int, int, int, int)>(SDL_GL_GetProcAddress("glViewport"));
    glClearColor_ = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
    glClear_ = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
    return glViewport_ && glClearColor_ && glClear_;
}

bool Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(window_)) open = false;
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) ToggleFullscreen();
            break;
        default:
            break;
        }
        if (onEvent) onEvent(e);
    }
    return open;
}

void Window::Present() {
    if (!gl_) return;
    int w = 0, h = 0;
    drawableSize(w, h);
    glViewport_(0, 0, w, h);
    glClearColor_(kClear[0], kClear[1], kClear[2], kClear[3]);
    glClear_(kGlColorBufferBit | kGlDepthBufferBit | kGlStencilBufferBit);
    SDL_GL_SwapWindow(window_);
}

bool Window::SetVSync(bool on) {
    if (!gl_) return false;
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

void Window::ToggleFullscreen() {
    const bool want = !fullscreen_;
    if (SDL_SetWindowFullscreen(window_, want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
        fullscreen_ = want;
    } else {
        eng::Debug::LogWarning(std::string("Window: cannot change fullscreen mode: ") + SDL_GetError());
    }
}

void Window::drawableSize(int& w, int& h) const {
    if (gl_) SDL_GL_GetDrawableSize(window_, &w, &h);
    else SDL_GetWindowSize(window_, &w, &h);
}

}  // namespace app
