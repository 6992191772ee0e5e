/*
 * Writes texel buffers to PNG files and cuts or shrinks them in memory. Buffers are tightly packed
 * rows with the bottom row first; only WritePng flips them, while Crop and BoxDownscale keep the
 * row order they are given. WritePng reports failure through its result and `error`, but the other
 * two throw std::invalid_argument on sizes that do not fit.
 */
#include "engine/render/ImageFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include <SDL.h>
#include <SDL_image.h>

namespace eng {

namespace {

// One source texel's share of a destination texel.
struct Tap {
    int index = 0;
    // The weights of one destination texel add up to 1.
    double weight = 0;
};

// For each of `dst` destination texels along one axis, the source texels it
// covers and their weights. Exact in integers: source texel j spans
// [j*dst, (j+1)*dst) and destination texel i spans [i*src, (i+1)*src) on a
// common axis of length src*dst.
std::vector<std::vector<Tap>> AxisTaps(int src, int dst) {
    // From 3 texels to 2, destination 0 spans [0, 3) and takes 2/3 of source 0 and 1/3 of source
    // 1; destination 1 takes 1/3 of source 1 and 2/3 of source 2.
    std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(dst));
    // 64 bits, because src * dst can exceed an int.
    const int64_t s = src, d = dst;
    for (int64_t i = 0; i < d; ++i) {
        const int64_t lo = i * s, hi = (i + 1) * s;
        for (int64_t j = lo / d; j < s && j * d < hi; ++j) {
            const int64_t overlap = std::min((j + 1) * d, hi) - std::max(j * d, lo);
            if (overlap > 0) taps[std::size_t(i)].push_back({int(j), double(overlap) / double(s)});
        }
    }
    return taps;
}

using Texel4 = std::array<double, 4>;

// Clamps first, so a sum that rounding errors push past 255 cannot wrap to a small byte.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

}  // namespace

// Saves under a temporary name and then renames it, so a failed save does not leave a half-written
// image at `path`.
bool ImageFile::WritePng(const std::string& path, int width, int height, std::span<const Color32> texels,
                         std::string& error) {
    if (width <= 0 || height <= 0 || texels.size() != std::size_t(width) * std::size_t(height)) {
        error = "cannot write '" + path + "': " + std::to_string(texels.size()) + " texels do not make a " +
                std::to_string(width) + " x " + std::to_string(height) + " image";
        return false;
    }
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    if (!s) {
        error = "cannot make an image for '" + path + "': " + SDL_GetError();
        return false;
    }
    // The buffer keeps the bottom row first; PNG rows go top first.
    auto* dst = static_cast<uint8_t*>(s->pixels);
    // The surface may pad its rows, so they are copied one at a time by pitch. With height 3, PNG
    // row 0 comes from buffer row 2.
    for (int row = 0; row < height; ++row)
        std::memcpy(dst + std::ptrdiff_t(row) * s->pitch, texels.data() + std::size_t(height - 1 - row) * width,
                    std::size_t(width) * sizeof(Color32));

    // The process id keeps two processes writing the same path from sharing a temporary file.
    const std::string part = path + ".part" + std::to_string(::getpid());
    if (IMG_SavePNG(s.get(), part.c_str()) != 0) {
        error = "cannot write '" + path + "': " + IMG_GetError();
        std::error_code ec;
        std::filesystem::remove(part, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) {
        // The message is built before the cleanup, since remove overwrites `ec`.
        error = "cannot write '" + path + "': " + ec.message();
        std::filesystem::remove(part, ec);
        return false;
    }
    return true;
}

std::vector<Color32> ImageFile::Crop(std::span<const Color32> src, int srcW, int srcH, int x, int y, int w, int h) {
    // Comparing x with srcW - w avoids the overflow x + w could cause. In a 10-wide image, a
    // 4-wide crop may start at x 6 at most.
    if (srcW <= 0 || srcH <= 0 || src.size() != std::size_t(srcW) * std::size_t(srcH) || w <= 0 || h <= 0 || x < 0 ||
        y < 0 || x > srcW - w || y > srcH - h)
        throw std::invalid_argument("ImageFile::Crop: the rectangle is not inside the image");
    std::vector<Color32> out(std::size_t(w) * std::size_t(h));
    for (int row = 0; row < h; ++row)
        std::copy_n(src.data() + std::size_t(y + row) * srcW + x, w, out.data() + std::size_t(row) * w);
    return out;
}

// Averages along rows, then along columns, which gives the same area mean as one pass over each
// box at less work. The channels are averaged independently, alpha included.
std::vector<Color32> ImageFile::BoxDownscale(std::span<const Color32> src, int srcW, int srcH, int dstW, int dstH) {
    if (srcW <= 0 || srcH <= 0 || src.size() != std::size_t(srcW) * std::size_t(srcH) || dstW <= 0 || dstH <= 0 ||
        dstW > srcW || dstH > srcH)
        throw std::invalid_argument("ImageFile::BoxDownscale: sizes must be 1..the source's");
    const auto tapsX = AxisTaps(srcW, dstW), tapsY = AxisTaps(srcH, dstH);

    // Rows first, into doubles, so the second pass adds exact row means.
    std::vector<Texel4> rows(std::size_t(dstW) * std::size_t(srcH), Texel4{});
    for (int y = 0; y < srcH; ++y)
        for (int i = 0; i < dstW; ++i) {
            // This buffer is already dstW wide but still srcH tall. A row of 10, 20, 30 shrunk to
            // two texels holds 13.33 and 26.67 here.
            Texel4& acc = rows[std::size_t(y) * dstW + i];
            for (const Tap& t : tapsX[std::size_t(i)]) {
                const Color32& c = src[std::size_t(y) * srcW + t.index];
                acc[0] += c.r * t.weight;
                acc[1] += c.g * t.weight;
                acc[2] += c.b * t.weight;
                acc[3] += c.a * t.weight;
            }
        }
    std::vector<Color32> out(std::size_t(dstW) * std::size_t(dstH));
    for (int k = 0; k < dstH; ++k)
        for (int i = 0; i < dstW; ++i) {
            Texel4 acc{};
            for (const Tap& t : tapsY[std::size_t(k)]) {
                const Texel4& r = rows[std::size_t(t.index) * dstW + i];
                for (int c = 0; c < 4; ++c) acc[c] += r[c] * t.weight;
            }
            // The only rounding to bytes, so errors from the first pass do not add up.
            out[std::size_t(k) * dstW + i] = {ToByte(acc[0]), ToByte(acc[1]), ToByte(acc[2]), ToByte(acc[3])};
        }
    return out;
}

}  // namespace eng
