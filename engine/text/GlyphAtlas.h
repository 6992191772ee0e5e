// Glyph atlas: square pages of coverage texels that glyph bitmaps are packed
// into, row by row (shelf packing). A page that is full is never grown or
// repacked, so the texture coordinates of a placed glyph stay valid; a new
// page is opened instead. Each page is a Texture2D (texel (0,0) at the
// bottom-left) of white texels whose alpha is the glyph coverage, so vertex
// colours tint the text and bilinear edges fade to white, not to black.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Texture2D;

class GlyphAtlas {
public:
    struct Region {
        int page = -1;
        int x = 0, y = 0, width = 0, height = 0;  // texels, bottom-left origin
    };
    struct Size {
        int width = 0, height = 0;
    };

    explicit GlyphAtlas(int pageSize);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // Reserves a region for every size on one page (the last page when they
    // all fit there, else a new one), so a glyph and its outline share a
    // texture. False when one of them is larger than a page.
    bool Allocate(std::span<const Size> sizes, std::span<Region> out);

    // Copies an 8-bit coverage bitmap (rows top to bottom, `pitch` bytes apart)
    // into a region as white texels whose alpha is the coverage.
    void Write(const Region& region, const uint8_t* coverage, int pitch);

    int pageSize() const { return pageSize_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // The page texture with every written region applied (queued for upload:
    // only the changed rectangle is sent). Null for a page that does not exist.
    std::shared_ptr<Texture2D> texture(int page);
    // Coverage of one texel (0 outside the page).
    uint8_t CoverageAt(int page, int x, int y) const;
    // (u0, v0, u1, v1) of a region on its page.
    Vec4 UvOf(const Region& r) const;

private:
    struct Shelf {
        int y = 0, height = 0, usedWidth = 0;
    };
    struct Page;
    static bool Place(std::vector<Shelf>& shelves, int pageSize, Size s, Region& out);

    int pageSize_;
    std::vector<std::unique_ptr<Page>> pages_;
};

}  // namespace eng
