/*
 * Gives the tests one hidden OpenGL 3.3 core context and the means to draw into it and check
 * texels. SharedGlWindow builds the context on its first call, and RenderFixture::SetUp calls it
 * before it creates a render system. A test then calls Draw, which stores the frame, and Probe
 * looks texels up in that stored copy. ReadWindowPixels goes past the render system and reads the
 * window's own framebuffer.
 */
#include "support/GlTestContext.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/render/Camera.h"
#include "engine/render/GlApi.h"

namespace rendertest {

namespace {

// A step that fails leaves `gl` null and its reason in `error`; SharedGlWindow tests `gl` alone.
struct SharedContext {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::string error;
    SharedContext() {
        // Override priority makes this hint win over an SDL_VIDEODRIVER set in the environment.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("no offscreen video: ") + SDL_GetError();
            return;
        }
        // SDL applies these attributes when the window and context are created, so they have to be
        // set first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window = SDL_CreateWindow("tests", 0, 0, 540, 960, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            error = std::string("no offscreen GL window: ") + SDL_GetError();
            return;
        }
        gl = SDL_GL_CreateContext(window);
        if (!gl) error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        eng::GlApi::KeepDriverLoaded();
    }
    ~SharedContext() {
        // Reverse order of creation: the context goes before its window, and the window before the
        // video subsystem.
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

}  // namespace

SDL_Window* SharedGlWindow(std::string& error) {
    // Constructed once, so a failure is final too: later calls return the same error without
    // another try.
    static SharedContext ctx;
    if (!ctx.gl) {
        error = ctx.error;
        return nullptr;
    }
    // Repeated on each call, because a test may have made another context current in between.
    SDL_GL_MakeCurrent(ctx.window, ctx.gl);
    return ctx.window;
}

std::vector<eng::Color32> ReadWindowPixels(int width, int height) {
    static eng::GlApi gl;
    std::string error;
    std::vector<eng::Color32> out(std::size_t(width) * std::size_t(height));
    // A null ReadPixels marks the function table as not loaded yet, so a successful load is not
    // repeated.
    if (!gl.ReadPixels && !gl.Load(error)) {
        ADD_FAILURE() << error;
        return out;
    }
    // The render system may have left another framebuffer bound for reading; 0 is the window's
    // own.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

void RenderFixture::SetUp() {
    std::string error;
    window = SharedGlWindow(error);
    ASSERT_NE(window, nullptr) << error;
    render = eng::RenderSystem::Create(world, error);
    ASSERT_TRUE(render) << error;
    eng::GameObject* cam = world.CreateGameObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().setPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->backgroundColor = eng::Color::black();
}

// Drops the render system while the world it was created with is still there.
void RenderFixture::TearDown() { render.reset(); }

void RenderFixture::Draw() {
    render->RenderFrame();
    frame = render->ReadFrame();
}

eng::Color32 RenderFixture::Probe(int x, int y) const {
    // Outside the screen, or before the first Draw, the answer is a default Color32 instead of a
    // read out of bounds.
    if (x < 0 || y < 0 || x >= eng::RenderSystem::kScreenWidth || y >= eng::RenderSystem::kScreenHeight || frame.empty())
        return {};
    return frame[std::size_t(y) * eng::RenderSystem::kScreenWidth + std::size_t(x)];
}

::testing::AssertionResult Near(eng::Color32 got, eng::Color32 want, int tol) {
    auto d = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)); };
    // Alpha counts like the colours. With tol 3, 252 against 255 passes and 251 fails.
    if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
        return ::testing::AssertionSuccess();
    // The casts make the channels print as numbers; a uint8_t would be streamed as a character.
    return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                         << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                         << int(want.b) << "," << int(want.a) << ")";
}

}  // namespace rendertest
