// Shelf packing of glyph bitmaps into atlas pages.

#include "engine/text/GlyphAtlas.h"

#include <algorithm>

#include "engine/render/Texture2D.h"

namespace eng {

namespace {
// Empty texels kept around every region so bilinear sampling at a glyph's
// edge never reads its neighbour.
constexpr int kPadding = 1;
}  // namespace

struct GlyphAtlas::Page {
    explicit Page(int size) : texture(std::make_shared<Texture2D>(size, size, /*mipmaps=*/false)) {
        const std::vector<Color32> clear(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), Color32{255, 255, 255, 0});
        texture->SetPixels32(clear);
        texture->filterMode = Texture2D::Filter::Bilinear;
        texture->wrapMode = Texture2D::Wrap::Clamp;
    }
    std::shared_ptr<Texture2D> texture;
    std::vector<Shelf> shelves;
};

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(std::max(pageSize, 16)) {}
GlyphAtlas::~GlyphAtlas() = default;

bool GlyphAtlas::Place(std::vector<Shelf>& shelves, int pageSize, Size s, Region& out) {
    const int w = s.width + 2 * kPadding;
    const int h = s.height + 2 * kPadding;
    if (w > pageSize || h > pageSize) return false;
    // The lowest shelf that is tall enough and not much taller (so small
    // glyphs do not waste tall shelves), with room left on it.
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves) {
        if (shelf.height >= h && shelf.height <= h + h / 2 + 2 && pageSize - shelf.usedWidth >= w) {
            best = &shelf;
            break;
        }
    }
    if (!best) {
        const int top = shelves.empty() ? 0 : shelves.back().y + shelves.back().height;
        if (pageSize - top < h) return false;
        shelves.push_back({top, h, 0});
        best = &shelves.back();
    }
    out.x = best->usedWidth + kPadding;
    out.y = best->y + kPadding;
    out.width = s.width;
    out.height = s.height;
    best->usedWidth += w;
    return true;
}

bool GlyphAtlas::Allocate(std::span<const Size> sizes, std::span<Region> out) {
    if (out.size() < sizes.size()) return false;
    auto tryPage = [&](int pageIndex) {
        Page& page = *pages_[static_cast<std::size_t>(pageIndex)];
        std::vector<Shelf> shelves = page.shelves;  // committed only when every size fits
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            if (!Place(shelves, pageSize_, sizes[i], out[i])) return false;
            out[i].page = pageIndex;
        }
        page.shelves = std::move(shelves);
        return true;
    };
    if (!pages_.empty() && tryPage(pageCount() - 1)) return true;
    pages_.push_back(std::make_unique<Page>(pageSize_));
    if (tryPage(pageCount() - 1)) return true;
    pages_.pop_back();  // too large for any page
    return false;
}

void GlyphAtlas::Write(const Region& r, const uint8_t* coverage, int pitch) {
    if (r.page < 0 || r.page >= pageCount() || !coverage) return;
    Texture2D& tex = *pages_[static_cast<std::size_t>(r.page)]->texture;
    for (int row = 0; row < r.height; ++row) {
        // Bitmap rows run top to bottom; texel rows bottom to top.
        const int ty = r.y + r.height - 1 - row;
        const uint8_t* src = coverage + static_cast<std::ptrdiff_t>(row) * pitch;
        for (int x = 0; x < r.width; ++x) tex.SetPixel32(r.x + x, ty, Color32{255, 255, 255, src[x]});
    }
}

std::shared_ptr<Texture2D> GlyphAtlas::texture(int page) {
    if (page < 0 || page >= pageCount()) return nullptr;
    const auto& tex = pages_[static_cast<std::size_t>(page)]->texture;
    if (!tex->dirtyRect().empty()) tex->Apply(/*updateMipmaps=*/false);
    return tex;
}

uint8_t GlyphAtlas::CoverageAt(int page, int x, int y) const {
    if (page < 0 || page >= pageCount() || x < 0 || y < 0 || x >= pageSize_ || y >= pageSize_) return 0;
    return pages_[static_cast<std::size_t>(page)]->texture->GetPixel32(x, y).a;
}

Vec4 GlyphAtlas::UvOf(const Region& r) const {
    const float s = static_cast<float>(pageSize_);
    return {r.x / s, r.y / s, (r.x + r.width) / s, (r.y + r.height) / s};
}

}  // namespace eng
