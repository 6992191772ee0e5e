/*
 * Keeps a texture's texels in CPU memory and tracks which region still has to reach the GPU.
 * Writes go through wrapped coordinates into the array and grow a dirty rectangle; Apply merges
 * that into a pending one, and TakePendingUpload hands it out and clears it. A write therefore
 * stays out of the pending region until Apply runs. Image files are converted, flipped and queued
 * whole by FromFile, which the asset loader registered at the end also uses.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/core/Log.h"

namespace eng {

static_assert(sizeof(Color32) == 4, "texels are copied as packed RGBA8");

// Empty operands return early because their default origin (0,0) would stretch the result to the
// corner. Otherwise it spans the outer edges: {2,3,1,1} with {5,1,1,1} gives {2,1,4,3}.
TexelRect TexelRect::Union(const TexelRect& o) const {
    if (o.empty()) return *this;
    if (empty()) return o;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

Texture2D::Texture2D(int width, int height, bool mipmaps) : width_(width), height_(height), mipmaps_(mipmaps) {
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize)
        throw std::invalid_argument("Texture2D: size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is outside 1.." + std::to_string(kMaxSize));
    pixels_.assign(std::size_t(width) * std::size_t(height), Color32{});
}

Texture2D::~Texture2D() = default;

// The % operator keeps the sign of v, so Repeat adds size back to a negative remainder: -1 with
// size 4 becomes 3. Size is at least 1, as the constructor enforces.
int Texture2D::Wrapped(int v, int size) const {
    if (wrapMode == Wrap::Repeat) {
        const int m = v % size;
        return m < 0 ? m + size : m;
    }
    return std::clamp(v, 0, size - 1);
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    return pixels_[std::size_t(Wrapped(y, height_)) * std::size_t(width_) + std::size_t(Wrapped(x, width_))];
}

Color Texture2D::GetPixel(int x, int y) const { return GetPixel32(x, y).toColor(); }

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // NaN or infinity would survive the range reduction below as NaN or break the int conversion,
    // so such input reads texel (0,0).
    if (!std::isfinite(u) || !std::isfinite(v)) return GetPixel(0, 0);
    // Keep far-away coordinates in a range where float -> int is defined;
    // under Repeat only the fraction matters, under Clamp anything past the
    // edge reads the edge.
    if (wrapMode == Wrap::Repeat) {
        u -= std::floor(u);
        v -= std::floor(v);
    } else {
        u = std::clamp(u, -1.f, 2.f);
        v = std::clamp(v, -1.f, 2.f);
    }
    // The half-texel shift puts whole numbers on texel centres: at width 4, u = 0.125 gives 0,
    // exactly texel 0, while u = 0.5 gives 1.5, an even blend of texels 1 and 2.
    const float fx = u * float(width_) - 0.5f, fy = v * float(height_) - 0.5f;
    // Floor, not truncation: u = 0 gives -0.5, which must become texel -1 with weight 0.5.
    // GetPixel then wraps or clamps that neighbour.
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int x0 = int(x0f), y0 = int(y0f);
    const Color c00 = GetPixel(x0, y0), c10 = GetPixel(x0 + 1, y0);
    const Color c01 = GetPixel(x0, y0 + 1), c11 = GetPixel(x0 + 1, y0 + 1);
    auto lerp = [](Color a, Color b, float t) { return a * (1 - t) + b * t; };
    return lerp(lerp(c00, c10, tx), lerp(c01, c11, tx), ty);
}

void Texture2D::MarkDirty(int x, int y) { dirty_ = dirty_.Union({x, y, 1, 1}); }

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    // Wrapped first, so that the dirty rectangle holds only coordinates inside the texture.
    const int wx = Wrapped(x, width_), wy = Wrapped(y, height_);
    pixels_[std::size_t(wy) * std::size_t(width_) + std::size_t(wx)] = c;
    MarkDirty(wx, wy);
}

void Texture2D::SetPixel(int x, int y, Color c) { SetPixel32(x, y, Color32::From(c)); }

void Texture2D::SetPixels32(std::span<const Color32> texels) {
    if (texels.size() != pixels_.size()) {
        Debug::LogError("Texture2D '" + assetName + "': SetPixels32 got " + std::to_string(texels.size()) +
                        " texels for a " + std::to_string(width_) + " x " + std::to_string(height_) + " texture");
        return;
    }
    std::copy(texels.begin(), texels.end(), pixels_.begin());
    dirty_ = {0, 0, width_, height_};
}

// Regions and the mipmap request accumulate over several calls until an upload takes them; a later
// Apply(false) does not cancel an earlier request. The count rises even when nothing was dirty.
void Texture2D::Apply(bool updateMipmaps) {
    pending_ = pending_.Union(dirty_);
    dirty_ = {};
    if (mipmaps_ && updateMipmaps) pendingMipmaps_ = true;
    ++applyCount_;
}

// The state is cleared on return, so the caller must carry out the upload; a second call without
// an Apply between yields an empty rectangle.
Texture2D::Upload Texture2D::TakePendingUpload() {
    Upload u{pending_, pendingMipmaps_};
    pending_ = {};
    pendingMipmaps_ = false;
    return u;
}

std::shared_ptr<Texture2D> Texture2D::FromFile(const std::string& path, std::string& error, bool mipmaps) {
    static const bool imageInit = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    (void)imageInit;  // IMG_Load still reports a clear error when PNG support is missing
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = "cannot read image '" + path + "': " + IMG_GetError();
        return nullptr;
    }
    // RGBA32 means bytes in R, G, B, A order on any endianness, which the row copy below relies
    // on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "cannot convert image '" + path + "' to RGBA: " + SDL_GetError();
        return nullptr;
    }
    // Checked before construction because the constructor would throw, while a bad file should
    // come back as an error with the surface freed.
    if (rgba->w < 1 || rgba->h < 1 || rgba->w > kMaxSize || rgba->h > kMaxSize) {
        error = "image '" + path + "' is " + std::to_string(rgba->w) + " x " + std::to_string(rgba->h) +
                " texels; textures hold 1.." + std::to_string(kMaxSize) + " per side";
        SDL_FreeSurface(rgba);
        return nullptr;
    }
    auto tex = std::make_shared<Texture2D>(rgba->w, rgba->h, mipmaps);
    // SDL keeps the top row first; the texture keeps the bottom row first.
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    for (int row = 0; row < rgba->h; ++row) {
        // Surface rows may be padded, so the source steps by pitch and the destination by width.
        // With three rows, row 0 lands in row 2.
        const uint8_t* line = src + std::ptrdiff_t(row) * rgba->pitch;
        Color32* dst = tex->pixels_.data() + std::size_t(rgba->h - 1 - row) * std::size_t(rgba->w);
        std::memcpy(dst, line, std::size_t(rgba->w) * sizeof(Color32));
    }
    SDL_FreeSurface(rgba);
    // The rows were copied past SetPixel32, so the whole texture is marked by hand before Apply
    // queues it.
    tex->dirty_ = {0, 0, tex->width_, tex->height_};
    tex->Apply(true);
    return tex;
}

namespace {
const bool kTexture2DRegistered = [] {
    Assets::RegisterLoader(Texture2D::kAssetClass, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
        const std::string path = Assets::PathOf(name);
        if (path.empty()) {
            error = "texture name '" + name + "' is not a path inside the assets folder";
            return nullptr;
        }
        // Uses the default of no mipmaps, so textures loaded by asset name have none.
        auto tex = Texture2D::FromFile(path, error);
        if (!tex) error = "texture '" + name + "': " + error;
        return tex;
    });
    return true;
}();
}  // namespace

}  // namespace eng
