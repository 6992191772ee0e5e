/*
 * Opens an SDL window, gives it an OpenGL context where it can, pumps its events and shows
 * finished frames. Open and OpenOffscreen both go through Create, which starts the video system,
 * makes the window and then tries for a context. Afterwards gl_ is the switch for drawing: Present
 * and SetVSync do nothing while it is null, and glApi_ is loaded whenever it is set.
 */
#include "app/Window.h"

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/Letterbox.h"
#include "engine/render/RenderSystem.h"

namespace app {

std::unique_ptr<Window> Window::Open(const std::string& title, std::string& error) {
    return Create(title, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI, false, error);
}

std::unique_ptr<Window> Window::OpenOffscreen(std::string& error) {
    // Headless always means the offscreen driver, whatever the environment says.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    // Create accepts a window that has no context, so the stricter rule for headless runs is
    // applied here. Returning null destroys w, which also closes the window and the video system.
    auto w = Create("offscreen", SDL_WINDOW_HIDDEN, true, error);
    if (w && !w->gl_) {
        error = "the offscreen video driver has no OpenGL 3.3 context";
        return nullptr;
    }
    return w;
}

std::unique_ptr<Window> Window::Create(const std::string& title, uint32_t extraFlags, bool offscreen, std::string& error) {
    // From here on each early return relies on the destructor, which releases just the parts whose
    // members have been set.
    std::unique_ptr<Window> w(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after a successful start, so that a failed one is not matched by a quit in the
    // destructor.
    w->videoInitialised_ = true;

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                  kDefaultHeight, extraFlags | SDL_WINDOW_OPENGL);
    if (!w->window_ && !offscreen) {
        // Some drivers have no GL at all; a plain window still runs the game loop.
        eng::Debug::LogWarning(std::string("Window: no OpenGL window (") + SDL_GetError() + "); opening a plain one");
        w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWidth,
                                      kDefaultHeight, extraFlags);
    }
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    // The plain fallback window lacks this flag and skips the context, leaving gl_ null.
    if (SDL_GetWindowFlags(w->window_) & SDL_WINDOW_OPENGL) {
        w->gl_ = SDL_GL_CreateContext(w->window_);
        if (!w->gl_) {
            eng::Debug::Log(std::string("Window: no OpenGL 3.3 core context (") + SDL_GetError() +
                            "); running without drawing");
        } else if (std::string missing; !w->LoadGL(missing)) {
            eng::Debug::Log("Window: OpenGL entry points missing (" + missing + "); running without drawing");
            // A context without its entry points cannot draw. Clearing gl_ makes Present skip it
            // and keeps the destructor from deleting it a second time.
            SDL_GL_DeleteContext(w->gl_);
            w->gl_ = nullptr;
        } else {
            eng::GlApi::KeepDriverLoaded();
        }
    }
    return w;
}

// Tears down in reverse order of creation: the context before its window, the video system last.
Window::~Window() {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoInitialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Loads into a local first, so glApi_ stays null when an entry point is missing.
bool Window::LoadGL(std::string& error) {
    auto api = std::make_unique<eng::GlApi>();
    if (!api->Load(error)) return false;
    glApi_ = std::move(api);
    return true;
}

// A close request does not stop the loop: the queue is still drained and onEvent sees the
// remaining events before false is returned.
bool Window::PollEvents(const std::function<void(const SDL_Event&)>& onEvent) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            open = false;
            break;
        case SDL_WINDOWEVENT:
            // A close event for another window's ID leaves this one open.
            if (e.window.event == SDL_WINDOWEVENT_CLOSE && e.window.windowID == SDL_GetWindowID(window_)) open = false;
            break;
        case SDL_KEYDOWN:
            // Esc reaches the game as "back" through the input layer.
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
    if (eng::RenderSystem* rs = eng::RenderSystem::current()) {
        rs->Present(w, h);
    } else {
        // With no render system there is no frame to show, so the whole drawable is painted black
        // before the swap.
        glApi_->Viewport(0, 0, w, h);
        glApi_->ClearColor(0, 0, 0, 1);
        glApi_->Clear(GL_COLOR_BUFFER_BIT);
    }
    SDL_GL_SwapWindow(window_);
}

bool Window::SetVSync(bool on) {
    if (!gl_) return false;
    return SDL_GL_SetSwapInterval(on ? 1 : 0) == 0;
}

void Window::ToggleFullscreen() {
    // fullscreen_ follows SDL's answer: after a failed switch it keeps its value, and the next
    // toggle tries the same direction again.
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

eng::Vec2 Window::WindowToScreen(SDL_Window* window, eng::Vec2 p) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) SDL_GL_GetDrawableSize(window, &dw, &dh);
    else { dw = ww; dh = wh; }
    // A reported size of zero would divide by zero below.
    ww = ww > 0 ? ww : 1;
    wh = wh > 0 ? wh : 1;
    // On high-DPI screens one window unit is several drawable pixels.
    const eng::Vec2 drawablePx{p.x * float(dw) / float(ww), p.y * float(dh) / float(wh)};
    // With a 540 x 960 window on a 1080 x 1920 drawable, the point (270, 480) has become (540,
    // 960) by now; the letterbox then maps it to the logical screen.
    return eng::Letterbox::Fit(dw, dh, eng::RenderSystem::kScreenWidth, eng::RenderSystem::kScreenHeight).ToScreen(drawablePx);
}

}  // namespace app
