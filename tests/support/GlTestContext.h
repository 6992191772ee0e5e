// One offscreen OpenGL context per test process (SDL's offscreen video
// driver: Mesa llvmpipe, no display), made on first use and kept until exit,
// and a fixture that draws a world through the real render system.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "support/WorldFixture.h"

struct SDL_Window;

namespace rendertest {

// The shared context, current on return; null with `error` set when this
// machine cannot make one.
SDL_Window* SharedGlWindow(std::string& error);

// The current window's default framebuffer, bottom row first.
std::vector<eng::Color32> ReadWindowPixels(int width, int height);

// A world, a main camera at (0, 0, -10) with size 9.6 (100 screen pixels per
// world unit, world origin at the screen centre) and a render system.
class RenderFixture : public testkit::WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Draws a frame and keeps its texels.
    void Draw();
    // The texel at logical screen pixel (x, y) of the last Draw.
    eng::Color32 Probe(int x, int y) const;
    // Screen pixel of a world point under the fixture camera.
    static eng::Vec2 ScreenOf(eng::Vec2 world) { return {world.x * 100 + 540, world.y * 100 + 960}; }
    eng::Color32 ProbeWorld(eng::Vec2 world) const {
        const eng::Vec2 s = ScreenOf(world);
        return Probe(int(s.x), int(s.y));
    }

    std::unique_ptr<eng::RenderSystem> render;
    std::vector<eng::Color32> frame;
    SDL_Window* window = nullptr;
};

// Channels within `tol` of each other.
::testing::AssertionResult Near(eng::Color32 got, eng::Color32 want, int tol = 3);

}  // namespace rendertest
