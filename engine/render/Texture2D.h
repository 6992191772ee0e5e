// Textures with a CPU copy of their texels (RGBA8) for reading and writing.
// Texel (0,0) is the bottom-left one; the copy is row-major from the bottom
// row. Writes collect a dirty rectangle; Apply hands it to the renderer, which
// uploads only that region the next time the texture is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"

namespace eng {

// A rectangle of whole texels; empty when width or height is 0.
struct TexelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    int64_t area() const { return empty() ? 0 : int64_t(width) * height; }
    // The smallest rectangle holding both (an empty one adds nothing).
    TexelRect Union(const TexelRect& o) const;
    bool operator==(const TexelRect&) const = default;
};

// GPU-side state of a texture, owned by the texture and made by the renderer.
// Its destructor frees the GPU object when the context is still alive.
class TextureGpuData {
public:
    virtual ~TextureGpuData() = default;
};

class Texture2D : public Asset {
public:
    static constexpr const char* kAssetClass = "Texture2D";
    static constexpr int kMaxSize = 8192;

    enum class Wrap { Clamp, Repeat };
    enum class Filter { Point, Bilinear };

    // Every texel transparent black. Sizes outside 1..kMaxSize throw
    // std::invalid_argument (a programming error, not bad data).
    Texture2D(int width, int height, bool mipmaps = true);
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool mipmaps() const { return mipmaps_; }

    // Sampling state, read by the renderer each time the texture is drawn.
    Wrap wrapMode = Wrap::Clamp;
    Filter filterMode = Filter::Bilinear;

    // Reads apply the wrap mode to coordinates outside the texture.
    Color32 GetPixel32(int x, int y) const;
    Color GetPixel(int x, int y) const;
    // u, v in texture space (0..1 spans the texture); texel centres at
    // (x + 0.5) / width; the wrap mode applies to each neighbour.
    Color GetPixelBilinear(float u, float v) const;

    // Writes outside the texture land on the nearest edge texel under Clamp
    // and wrap around under Repeat; they are never dropped.
    void SetPixel(int x, int y, Color c);
    void SetPixel32(int x, int y, Color32 c);

    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    // Replaces every texel; `texels` must hold width * height values, else an
    // error is logged and nothing changes.
    void SetPixels32(std::span<const Color32> texels);

    // Queues everything written since the last Apply for upload. Mipmaps are
    // rebuilt after that upload when the texture has them and `updateMipmaps`.
    void Apply(bool updateMipmaps = true);

    // Loads a PNG (or any format SDL2_image reads) from a file path; null with
    // `error` naming the file when it is missing or not an image.
    static std::shared_ptr<Texture2D> FromFile(const std::string& path, std::string& error,
                                               bool mipmaps = false);

    // --- for the renderer -------------------------------------------------
    // Written since the last Apply.
    const TexelRect& dirtyRect() const { return dirty_; }
    // Applied and not yet uploaded.
    const TexelRect& pendingUpload() const { return pending_; }
    bool mipmapRebuildPending() const { return pendingMipmaps_; }
    // Takes the pending region (and the mipmap request) for an upload.
    struct Upload {
        TexelRect rect;
        bool rebuildMipmaps = false;
    };
    Upload TakePendingUpload();
    // Bumped by every Apply.
    uint64_t applyCount() const { return applyCount_; }
    std::unique_ptr<TextureGpuData> gpu;

private:
    int Wrapped(int v, int size) const;
    void MarkDirty(int x, int y);

    int width_, height_;
    bool mipmaps_;
    std::vector<Color32> pixels_;
    TexelRect dirty_;
    TexelRect pending_;
    bool pendingMipmaps_ = false;
    uint64_t applyCount_ = 0;
};

}  // namespace eng
