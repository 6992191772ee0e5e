/*
 * Renders draw lists into an offscreen frame and copies that frame to the window or back to
 * memory. A frame runs BeginFrame, DrawMasks, DrawColor, EndFrame, then Present or ReadFrame:
 * masks must come first because colour batches test the stencil they leave behind. Both draw calls
 * go through DrawBatches, which uploads the geometry and lets Bind create or refresh each
 * texture's GPU copy on first use. Texture2D objects own those copies while the backend lists them
 * in a Registry, so either side may be destroyed first. All of it needs the GL context to be
 * current.
 */
#include "engine/render/GlBackend.h"

#include <cstddef>
#include <cstring>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/render/Letterbox.h"
#include "engine/render/Texture2D.h"

namespace eng {

// Two floats, two floats and four colour bytes: 8 + 8 + 4 = 20. The attribute pointers in Init
// describe exactly this, so a changed vertex must stop the build until they are changed too.
static_assert(sizeof(DrawVertex) == 20, "vertex layout: position, uv, colour");

// The link between the backend and its textures. The backend holds it by shared_ptr and each
// GlTexture by weak_ptr, so a texture that outlives the backend finds it gone instead of using a
// dead GL table.
struct GlBackend::Registry {
    GlApi* api = nullptr;  // null once the backend is gone
    // Not owning: Bind inserts an entry, and ~GlTexture or ~GlBackend removes it.
    std::unordered_set<class GlTexture*> textures;
};

// A texture's GPU copy and the sampling state last set on it.
class GlTexture : public TextureGpuData {
public:
    explicit GlTexture(std::weak_ptr<GlBackend::Registry> r) : registry(std::move(r)) {}
    // Frees the GL texture only while its backend lives. If the backend went first, it has already
    // deleted the handle, and there is nothing left to do.
    ~GlTexture() override {
        if (auto r = registry.lock(); r && r->api) {
            r->api->DeleteTextures(1, &id);
            r->textures.erase(this);
        }
    }
    std::weak_ptr<GlBackend::Registry> registry;
    GLuint id = 0;
    // -1 means not set yet, so the first ApplySampling sends both.
    int wrap = -1, filter = -1;
};

namespace {

// One program for everything: textured, tinted triangles with premultiplied
// alpha; with uCutoff >= 0 it only keeps texels above the cutoff (masks).
constexpr const char* kVertexBody = R"(
uniform mat4 uMatrix;
in vec2 aPosition;
in vec2 aUV;
in vec4 aColor;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = vec4(aColor.rgb * aColor.a, aColor.a);
    gl_Position = uMatrix * vec4(aPosition, 0.0, 1.0);
}
)";

// A mask tests the texel's alpha alone; the vertex tint plays no part. With a cutoff of 0.5, alpha
// 127 (0.498) is discarded and 128 (0.502) is kept. A discarded fragment leaves the stencil
// untouched, which is what cuts the mask to the texture's shape.
constexpr const char* kFragmentBody = R"(
uniform sampler2D uTexture;
uniform float uCutoff;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec4 texel = texture(uTexture, vUV);
    if (uCutoff >= 0.0) {
        if (texel.a <= uCutoff) discard;
        fragColor = vec4(1.0);
    } else {
        fragColor = texel * vColor;
    }
}
)";

// Returns a shader the caller must delete, or 0 with the compiler's log in `error` and nothing
// left to free.
GLuint Compile(const GlApi& gl, GLenum kind, const std::string& source, std::string& error) {
    GLuint s = gl.CreateShader(kind);
    const char* text = source.c_str();
    gl.ShaderSource(s, 1, &text, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

// Texels with their colour multiplied by alpha, so filtering never pulls in
// the colour of transparent neighbours.
void Premultiply(const Color32* src, std::size_t n, Color32* dst) {
    for (std::size_t i = 0; i < n; ++i) {
        const Color32 c = src[i];
        const unsigned a = c.a;
        // Adding 127 before dividing by 255 rounds to nearest: 100 at alpha 129 gives 13027 / 255
        // = 51, where plain division would give 50. Alpha 255 keeps the colour unchanged and alpha
        // 0 makes it black.
        dst[i] = {uint8_t((c.r * a + 127) / 255), uint8_t((c.g * a + 127) / 255), uint8_t((c.b * a + 127) / 255), c.a};
    }
}

// Acts on whatever is bound to GL_TEXTURE_2D, so `t` must be bound first. The cached values in `t`
// save the GL calls when nothing changed.
void ApplySampling(const GlApi& gl, GlTexture& t, const Texture2D& tex) {
    const int wrap = int(tex.wrapMode), filter = int(tex.filterMode);
    if (wrap != t.wrap) {
        const GLint w = tex.wrapMode == Texture2D::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
        t.wrap = wrap;
    }
    if (filter != t.filter) {
        const bool linear = tex.filterMode == Texture2D::Filter::Bilinear;
        GLint minF = linear ? GL_LINEAR : GL_NEAREST;
        // Only minification can use mipmaps; GL accepts no mipmap mode for the magnification
        // filter.
        if (tex.mipmaps()) minF = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
        t.filter = filter;
    }
}

}  // namespace

// If Init fails, `b` is destroyed on return and ~GlBackend frees whatever had been made up to that
// point.
std::unique_ptr<GlBackend> GlBackend::Create(int width, int height, std::string& error) {
    std::unique_ptr<GlBackend> b(new GlBackend());
    if (!b->Init(width, height, error)) return nullptr;
    return b;
}

// Each handle goes into its member as soon as it exists, so a return half-way leaves nothing for
// Init to clean up except the shaders, which are locals.
bool GlBackend::Init(int width, int height, std::string& error) {
    api_ = std::make_shared<GlApi>();
    if (!api_->Load(error)) return false;
    const GlApi& gl = *api_;
    registry_ = std::make_shared<Registry>();
    registry_->api = api_.get();
    width_ = width;
    height_ = height;

    const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    const bool es = version && std::strncmp(version, "OpenGL ES", 9) == 0;
    // The #version line has to open the shader source, so it is prepended to the shared bodies. ES
    // fragment shaders have no default float precision and would not compile without the second
    // line.
    const std::string header = es ? "#version 300 es\nprecision mediump float;\n" : "#version 330 core\n";
    GLuint vs = Compile(gl, GL_VERTEX_SHADER, header + kVertexBody, error);
    if (!vs) return false;
    GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, header + kFragmentBody, error);
    if (!fs) {
        gl.DeleteShader(vs);
        return false;
    }
    program_ = gl.CreateProgram();
    gl.AttachShader(program_, vs);
    gl.AttachShader(program_, fs);
    // Locations take effect only at link time, so they are bound before LinkProgram. They must
    // match the attribute indices 0, 1 and 2 used below.
    gl.BindAttribLocation(program_, 0, "aPosition");
    gl.BindAttribLocation(program_, 1, "aUV");
    gl.BindAttribLocation(program_, 2, "aColor");
    gl.LinkProgram(program_);
    // The program still holds the attached shaders; GL frees them together with it.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint linked = 0;
    gl.GetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        gl.GetProgramInfoLog(program_, sizeof log, nullptr, log);
        error = std::string("shader program: ") + log;
        return false;
    }
    uMatrix_ = gl.GetUniformLocation(program_, "uMatrix");
    uTexture_ = gl.GetUniformLocation(program_, "uTexture");
    uCutoff_ = gl.GetUniformLocation(program_, "uCutoff");

    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    gl.GenBuffers(1, &ibo_);
    // The vertex array records the index buffer binding and the attribute layout, so it is bound
    // first. Drawing later needs only this one bind.
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DrawVertex), reinterpret_cast<const void*>(offsetof(DrawVertex, color)));
    gl.BindVertexArray(0);

    // A white texel stands in for "no texture".
    gl.GenTextures(1, &white_);
    gl.BindTexture(GL_TEXTURE_2D, white_);
    const Color32 whiteTexel{255, 255, 255, 255};
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &whiteTexel);
    // A texture's default minification filter expects mipmaps; without this the single-level
    // texture would be incomplete and would not sample as white.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The logical frame: RGBA8 colour and a depth-stencil buffer for the masks.
    gl.GenTextures(1, &colorTex_);
    gl.BindTexture(GL_TEXTURE_2D, colorTex_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.GenRenderbuffers(1, &depthStencil_);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depthStencil_);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.GenFramebuffers(1, &fbo_);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthStencil_);
    // Asked while fbo_ is still bound, as the call reports on the bound framebuffer.
    const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "the frame buffer with a stencil is not supported (status " + std::to_string(status) + ")";
        return false;
    }
    // GL calls do not return errors, so this one check stands for the setup calls above, such as
    // the storage allocations.
    if (GLenum e = gl.GetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return false;
    }
    return true;
}

GlBackend::~GlBackend() {
    if (!api_) return;
    const GlApi& gl = *api_;
    if (registry_) {
        // The GlTexture objects belong to their Texture2D and live on; only their GL handles die
        // here. Clearing `api` afterwards keeps their destructors from deleting them again.
        for (GlTexture* t : registry_->textures) {
            gl.DeleteTextures(1, &t->id);
            t->id = 0;
        }
        registry_->textures.clear();
        registry_->api = nullptr;
    }
    if (!gl.DeleteProgram) return;  // Load failed part-way: nothing was made
    if (fbo_) gl.DeleteFramebuffers(1, &fbo_);
    if (depthStencil_) gl.DeleteRenderbuffers(1, &depthStencil_);
    if (colorTex_) gl.DeleteTextures(1, &colorTex_);
    if (white_) gl.DeleteTextures(1, &white_);
    if (vbo_) gl.DeleteBuffers(1, &vbo_);
    if (ibo_) gl.DeleteBuffers(1, &ibo_);
    if (vao_) gl.DeleteVertexArrays(1, &vao_);
    if (program_) gl.DeleteProgram(program_);
}

// Binds the texture, or the white texel for null, to the active unit, which BeginFrame sets to 0.
// A texture without a copy from this backend is uploaded whole; otherwise only its pending
// rectangle is sent.
GLuint GlBackend::Bind(const std::shared_ptr<Texture2D>& tex, RenderStats& stats) {
    const GlApi& gl = *api_;
    if (!tex) {
        gl.BindTexture(GL_TEXTURE_2D, white_);
        return white_;
    }
    auto* gt = dynamic_cast<GlTexture*>(tex->gpu.get());
    if (gt && gt->registry.lock() != registry_) gt = nullptr;  // made by an earlier backend
    if (!gt) {
        auto fresh = std::make_unique<GlTexture>(registry_);
        gt = fresh.get();
        gl.GenTextures(1, &gt->id);
        registry_->textures.insert(gt);
        // Replacing `gpu` destroys any older copy, whose destructor reports to its own registry,
        // not to this one.
        tex->gpu = std::move(fresh);
        gl.BindTexture(GL_TEXTURE_2D, gt->id);
        const auto& px = tex->GetPixels32();
        scratch_.resize(px.size());
        Premultiply(px.data(), px.size(), scratch_.data());
        // Texels are 4 bytes, so rows of any width already meet this alignment and carry no
        // padding.
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
        tex->TakePendingUpload();  // all of it went just now
        if (tex->mipmaps()) gl.GenerateMipmap(GL_TEXTURE_2D);
        ++stats.textureUploads;
        stats.uploadedTexels += int64_t(tex->width()) * tex->height();
    } else {
        gl.BindTexture(GL_TEXTURE_2D, gt->id);
        if (!tex->pendingUpload().empty() || tex->mipmapRebuildPending()) {
            const Texture2D::Upload up = tex->TakePendingUpload();
            if (!up.rect.empty()) {
                const TexelRect r = up.rect;
                scratch_.resize(std::size_t(r.area()));
                const auto& px = tex->GetPixels32();
                for (int row = 0; row < r.height; ++row) {
                    // The source is a window into the full image, while scratch_ is packed tight.
                    // With a width of 64 and a rectangle at x 8, y 2, row 1 starts at texel 3 * 64
                    // + 8 = 200 and lands at r.width in scratch_.
                    const Color32* src = px.data() + std::size_t(r.y + row) * std::size_t(tex->width()) + std::size_t(r.x);
                    Premultiply(src, std::size_t(r.width), scratch_.data() + std::size_t(row) * std::size_t(r.width));
                }
                gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
                gl.TexSubImage2D(GL_TEXTURE_2D, 0, r.x, r.y, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, scratch_.data());
                ++stats.textureUploads;
                stats.uploadedTexels += r.area();
            }
            // Outside the rectangle check, because a mipmap rebuild can be pending with no texels
            // to send.
            if (up.rebuildMipmaps && tex->mipmaps()) gl.GenerateMipmap(GL_TEXTURE_2D);
        }
    }
    ApplySampling(gl, *gt, *tex);
    return gt->id;
}

void GlBackend::BeginFrame(Color bg) {
    const GlApi& gl = *api_;
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo_);
    gl.Viewport(0, 0, width_, height_);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.Disable(GL_SCISSOR_TEST);
    // Clear obeys the colour mask, the stencil mask and the scissor, so all three are opened
    // first; otherwise parts of the previous frame could survive.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.StencilMask(0xFF);
    gl.ClearColor(bg.r, bg.g, bg.b, 1.f);
    gl.ClearStencil(0);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    gl.UseProgram(program_);
    // Uniforms go to the program in use, so this has to follow UseProgram.
    gl.Uniform1i(uTexture_, 0);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindVertexArray(vao_);
    gl.Enable(GL_BLEND);
}

void GlBackend::DrawMasks(const DrawList& masks, const Mat4& toClip, RenderStats& stats) {
    if (masks.empty()) return;
    const GlApi& gl = *api_;
    gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    gl.Enable(GL_STENCIL_TEST);
    gl.StencilFunc(GL_ALWAYS, 1, 0xFF);
    // The depth test is off, so a fragment that is not discarded takes the third action and writes
    // the reference value 1. Overlapping masks still leave 1, which makes them a union.
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    DrawBatches(masks, toClip, stats, true);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Colour batches test the stencil but must not change it.
    gl.StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    gl.Disable(GL_STENCIL_TEST);
}

void GlBackend::DrawColor(const DrawList& list, const Mat4& toClip, RenderStats& stats) {
    if (list.empty()) return;
    DrawBatches(list, toClip, stats, false);
    // The last batch may have left the test on.
    api_->Disable(GL_STENCIL_TEST);
}

void GlBackend::DrawBatches(const DrawList& list, const Mat4& toClip, RenderStats& stats, bool masks) {
    const GlApi& gl = *api_;
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices().size() * sizeof(DrawVertex)), list.vertices().data(), GL_STREAM_DRAW);
    // No bind is needed: the index buffer comes with the vertex array bound in BeginFrame. Without
    // that array bound, the indices would go elsewhere.
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices().size() * sizeof(uint32_t)), list.indices().data(), GL_STREAM_DRAW);
    gl.UniformMatrix4fv(uMatrix_, 1, GL_FALSE, toClip.m);
    // Counts the whole list, including batches skipped below; drawCalls counts what is really
    // drawn.
    stats.batches += int64_t(list.batches().size());

    int blend = -1;
    int mask = -1;
    // Differs from both -1 (colour) and the mask cutoffs (0 and up), so the first batch drawn sets
    // the uniform.
    float cutoff = -2;
    for (const DrawBatch& b : list.batches()) {
        if (b.indexCount == 0) continue;
        if (masks != (b.maskAlphaCutoff >= 0)) continue;  // colour lists never write the stencil, and back
        if (int(b.blend) != blend) {
            blend = int(b.blend);
            switch (b.blend) {
            // The source is premultiplied, hence GL_ONE.
            case BlendMode::Alpha: gl.BlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
            // Adds light but keeps the frame's alpha.
            case BlendMode::Additive: gl.BlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE); break;
            // Gives dst * (src + 1 - alpha), so transparent parts change nothing. Over 0.8, a
            // colour of 0.5 at alpha 0.5 arrives as 0.25 and yields 0.8 * 0.75 = 0.6.
            case BlendMode::Multiply: gl.BlendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE); break;
            }
        }
        // During the mask pass the stencil setup from DrawMasks has to stay as it is.
        if (!masks && int(b.mask) != mask) {
            mask = int(b.mask);
            switch (b.mask) {
            case MaskInteraction::None: gl.Disable(GL_STENCIL_TEST); break;
            case MaskInteraction::VisibleInsideMask:
                gl.Enable(GL_STENCIL_TEST);
                gl.StencilFunc(GL_EQUAL, 1, 0xFF);
                break;
            case MaskInteraction::VisibleOutsideMask:
                gl.Enable(GL_STENCIL_TEST);
                gl.StencilFunc(GL_NOTEQUAL, 1, 0xFF);
                break;
            }
        }
        const float c = masks ? b.maskAlphaCutoff : -1.f;
        if (c != cutoff) {
            gl.Uniform1f(uCutoff_, c);
            cutoff = c;
        }
        Bind(b.texture, stats);
        // The last argument is a byte offset into the index buffer: firstIndex 6 becomes 24.
        gl.DrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(std::size_t(b.firstIndex) * sizeof(uint32_t)));
        ++stats.drawCalls;
    }
}

void GlBackend::EndFrame() {
    const GlApi& gl = *api_;
    gl.BindVertexArray(0);
    gl.UseProgram(0);
    gl.Disable(GL_BLEND);
    gl.Disable(GL_STENCIL_TEST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlBackend::Present(int drawableW, int drawableH) {
    const GlApi& gl = *api_;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, drawableW, drawableH);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 1);
    // Blackens the whole window, so the bars beside the blitted frame hold no old pixels.
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    const Letterbox lb = Letterbox::Fit(drawableW, drawableH, width_, height_);
    // Blit takes corners, not sizes, hence the sums.
    gl.BlitFramebuffer(0, 0, width_, height_, lb.x, lb.y, lb.x + lb.width, lb.y + lb.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

std::vector<Color32> GlBackend::ReadFrame() {
    const GlApi& gl = *api_;
    std::vector<Color32> out(std::size_t(width_) * std::size_t(height_));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    gl.ReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // Resets both the read and the draw binding.
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return out;
}

}  // namespace eng
