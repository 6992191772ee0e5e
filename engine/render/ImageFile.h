// Writing texel buffers as PNG files, and the image operations the tools
// around them need (cropping, box downscaling). Buffers follow the engine's
// texel order: row-major, bottom row first, as frames and textures keep them.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

struct ImageFile {
    // Writes `width` x `height` texels (bottom row first) as an RGBA PNG.
    // The file is written next to `path` under a temporary name and renamed
    // over it, so a failed write leaves an earlier file as it was. False with
    // `error` naming the file when the size does not match the texels or the
    // file cannot be written.
    static bool WritePng(const std::string& path, int width, int height, std::span<const Color32> texels,
                         std::string& error);

    // The `w` x `h` rectangle at (`x`, `y`) (from the bottom left) of a
    // `srcW` x `srcH` buffer. The rectangle must lie inside the buffer
    // (std::invalid_argument otherwise: a programming error).
    static std::vector<Color32> Crop(std::span<const Color32> src, int srcW, int srcH, int x, int y, int w, int h);

    // Shrinks a `srcW` x `srcH` buffer to `dstW` x `dstH` (each at most the
    // source's size) with an area-weighted box filter: every destination
    // texel is the mean of the source area it covers, fractional texels at
    // its edges weighted by their share. Sizes of 0 or larger than the source
    // throw std::invalid_argument.
    static std::vector<Color32> BoxDownscale(std::span<const Color32> src, int srcW, int srcH, int dstW, int dstH);
};

}  // namespace eng
