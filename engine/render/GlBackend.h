// The OpenGL side of the render system: one shader program for every
// sprite, quad and mask, a streamed vertex/index buffer, the logical
// 1080 x 1920 framebuffer (colour + stencil) and the textures' GPU copies.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/GlApi.h"
#include "engine/render/RenderStats.h"

namespace eng {

class GlBackend {
public:
    // Needs a current context; null with `error` when something is missing.
    static std::unique_ptr<GlBackend> Create(int width, int height, std::string& error);
    ~GlBackend();
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    // Binds the frame, clears colour and stencil.
    void BeginFrame(Color background);
    // Writes the mask shapes into the stencil (no colour).
    void DrawMasks(const DrawList& masks, const Mat4& toClip, RenderStats& stats);
    // Draws colour geometry, each batch under its own mask test.
    void DrawColor(const DrawList& list, const Mat4& toClip, RenderStats& stats);
    // Leaves the frame's GL state as other code expects it (framebuffer 0 bound).
    void EndFrame();

    // Blits the frame into framebuffer 0 of `drawableW` x `drawableH`, letterboxed.
    void Present(int drawableW, int drawableH);
    // The frame's texels, bottom row first.
    std::vector<Color32> ReadFrame();

    int width() const { return width_; }
    int height() const { return height_; }
    const GlApi& api() const { return *api_; }

    struct Registry;  // live GPU textures, freed with the backend

private:
    GlBackend() = default;
    bool Init(int width, int height, std::string& error);
    void DrawBatches(const DrawList& list, const Mat4& toClip, RenderStats& stats, bool masks);
    GLuint Bind(const std::shared_ptr<Texture2D>& tex, RenderStats& stats);

    std::shared_ptr<GlApi> api_;
    std::shared_ptr<Registry> registry_;
    int width_ = 0, height_ = 0;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint fbo_ = 0, colorTex_ = 0, depthStencil_ = 0, white_ = 0;
    GLint uMatrix_ = -1, uTexture_ = -1, uCutoff_ = -1;
    std::vector<Color32> scratch_;  // premultiplied texels on their way to the GPU
};

}  // namespace eng
