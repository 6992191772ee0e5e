// Font files, faces per pixel size and glyph rasterisation through SDL2_ttf.

#include "engine/text/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// The largest outline a glyph is rasterised with, in pixels.
constexpr int kMaxOutlinePx = 32;

// TTF_WasInit counts successful starts, so however many faces are opened, the library is started
// once here. On failure `error` is filled and the next call tries again.
bool EnsureTtf(std::string& error) {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        error = std::string("the font library cannot start: ") + TTF_GetError();
        return false;
    }
    return true;
}

// The outline takes the low 8 bits and the code point the bits above, so two pairs share a key
// only if the outline exceeds 255; GetGlyph clamps it to kMaxOutlinePx first. 'A' (65) with
// outline 3 gives 65 * 256 + 3 = 16643.
uint64_t GlyphKey(char32_t cp, int outline) { return (static_cast<uint64_t>(cp) << 8) | static_cast<uint64_t>(outline); }

// Atlas pages hold a few dozen glyphs of their face: 8 ems square, 256 to 1024 texels.
int PageSizeFor(int pixelSize) {
    // 20 px wants 160 and gets the minimum of 256; 48 px wants 384 and rounds up to 512; 192 px
    // wants 1536, rounds up to 2048 and is clamped to 1024.
    const unsigned want = static_cast<unsigned>(pixelSize) * 8u;
    return static_cast<int>(std::clamp(std::bit_ceil(want), 256u, 1024u));
}

// Tight bounding box of the non-zero alpha of a surface and its coverage rows.
struct Bitmap {
    int x0 = 0, y0 = 0, width = 0, height = 0;  // in surface pixels, y down
    std::vector<uint8_t> coverage;              // width x height, top row first
};

// Works on a converted copy, so the caller still owns `rendered` and must free it. A null surface,
// a failed conversion and a fully transparent image all give width 0, which callers take as "no
// ink".
Bitmap CropCoverage(SDL_Surface* rendered) {
    Bitmap b;
    if (!rendered) return b;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    if (!s) return b;
    SDL_LockSurface(s);
    const auto* px = static_cast<const uint8_t*>(s->pixels);
    // RGBA32 fixes the byte order on every platform, so alpha is byte 3 of each texel. Rows are
    // stepped by pitch because SDL may pad them beyond w * 4 bytes.
    auto alphaAt = [&](int x, int y) { return px[static_cast<std::ptrdiff_t>(y) * s->pitch + x * 4 + 3]; };
    // The box starts inverted, so the first inked pixel sets all four sides and x1 stays -1 when
    // there is none. Ink in columns 2 to 5 gives x0 = 2 and width 5 - 2 + 1 = 4.
    int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alphaAt(x, y) != 0) {
                x0 = std::min(x0, x); x1 = std::max(x1, x);
                y0 = std::min(y0, y); y1 = std::max(y1, y);
            }
    if (x1 >= 0) {
        b.x0 = x0; b.y0 = y0; b.width = x1 - x0 + 1; b.height = y1 - y0 + 1;
        b.coverage.resize(static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height));
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                b.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x)] = alphaAt(x0 + x, y0 + y);
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return b;
}

std::shared_ptr<Asset> LoadFontAsset(const std::string& name, std::string& error) {
    const std::string path = Font::FindFile(name);
    if (path.empty()) {
        const std::string baked = Assets::bakedRoot();
        error = "font file '" + name + "' not found in " + Assets::root() + (baked.empty() ? std::string() : " or " + baked);
        return nullptr;
    }
    std::string err;
    auto f = Font::FromFile(path, err);
    if (!f) error = "font '" + name + "': " + err;
    return f;
}

// Runs during static initialisation, so Assets knows the "Font" class without an explicit call;
// the stored bool only gives the lambda a variable to initialise.
const bool kFontLoaderRegistered = [] {
    Assets::RegisterLoader(Font::kAssetClass, &LoadFontAsset);
    return true;
}();

}  // namespace

// ---------------------------------------------------------------------------
// Font

Font::~Font() = default;

std::string Font::FindFile(const std::string& name) {
    const std::string path = Assets::PathOf(name);
    std::error_code ec;
    // The error_code overload keeps a file system error from throwing; such a path counts as not
    // found.
    if (path.empty() || !fs::is_regular_file(path, ec)) return {};
    return path;
}

std::shared_ptr<Font> Font::Load(const std::string& name, std::string& error) {
    return Assets::Load<Font>(name, error);
}

std::shared_ptr<Font> Font::Default(std::string& error) { return Load(kDefaultName, error); }

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "font file '" + path + "' cannot be opened";
        return nullptr;
    }
    // The constructor is private, so std::make_shared cannot reach it. path_ and data_ must both
    // be filled before Face() runs, which reads the bytes and names the path in its error.
    std::shared_ptr<Font> f(new Font());
    f->path_ = path;
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (f->data_.empty()) {
        error = "font file '" + path + "' is empty";
        return nullptr;
    }
    // Opening one face checks that the file is a font at all.
    std::string err;
    if (!f->Face(16, err)) {
        error = err;
        return nullptr;
    }
    return f;
}

// Needs an open face; FromFile leaves the 16 px one in faces_. All faces come from the same bytes,
// so the smallest size serves as well as another.
std::string Font::familyName() const {
    if (faces_.empty()) return {};
    const char* n = TTF_FontFaceFamilyName(faces_.begin()->second->fill_);
    return n ? n : "";
}

// Returns a pointer owned by faces_, valid as long as this Font lives. A size that fails to open
// is not remembered, so a later call tries it again.
FontFace* Font::Face(int pixelSize, std::string& error) {
    if (pixelSize < 1 || pixelSize > kMaxPixelSize) {
        error = "font size " + std::to_string(pixelSize) + " px is outside 1.." + std::to_string(kMaxPixelSize);
        return nullptr;
    }
    if (auto it = faces_.find(pixelSize); it != faces_.end()) return it->second.get();
    if (!EnsureTtf(error)) return nullptr;
    // SDL reads straight from data_ without copying, and the face keeps reading as glyphs are
    // needed, so data_ must not change or move while a face is open. The 1 passed to
    // TTF_OpenFontRW hands the stream over to SDL2_ttf, which closes it on failure too.
    SDL_RWops* rw = SDL_RWFromConstMem(data_.data(), static_cast<int>(data_.size()));
    TTF_Font* ttf = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (!ttf) {
        error = "font file '" + path_ + "' is not a usable TrueType font: " + TTF_GetError();
        return nullptr;
    }
    auto face = std::unique_ptr<FontFace>(new FontFace(*this, pixelSize, ttf));
    return faces_.emplace(pixelSize, std::move(face)).first->second.get();
}

std::shared_ptr<Font> Font::fallback() {
    if (!fallbackResolved_) {
        // Set before loading, so a missing fallback is tried and logged once per font, not for
        // each missing glyph.
        fallbackResolved_ = true;
        if (assetName != kFallbackName) {
            std::string err;
            fallback_ = Load(kFallbackName, err);
            if (!fallback_) Debug::LogWarning("Text: no fallback font for missing glyphs: " + err);
        }
    }
    return fallback_;
}

void Font::setFallback(std::shared_ptr<Font> f) {
    fallback_ = std::move(f);
    fallbackResolved_ = true;
    // Each face caches a raw pointer into the previous fallback font, which may have just been
    // released; clearing both fields makes FallbackFace() ask again.
    for (auto& [size, face] : faces_) {
        face->fallbackLooked_ = false;
        face->fallback_ = nullptr;
    }
}

// ---------------------------------------------------------------------------
// FontFace

FontFace::FontFace(Font& font, int pixelSize, TTF_Font* fill)
    : font_(&font), pixelSize_(pixelSize), fill_(fill), atlas_(PageSizeFor(pixelSize)) {
    TTF_SetFontKerning(fill_, 1);
    ascent_ = static_cast<float>(TTF_FontAscent(fill_));
    descent_ = static_cast<float>(TTF_FontDescent(fill_));
    lineSkip_ = static_cast<float>(TTF_FontLineSkip(fill_));
}

// Fonts must be closed while the file bytes they stream from exist. Font declares faces_ after
// data_, so its faces are destroyed first.
FontFace::~FontFace() {
    for (auto& [w, f] : outlines_) TTF_CloseFont(f);
    TTF_CloseFont(fill_);
}

bool FontFace::Provides(char32_t cp) const { return TTF_GlyphIsProvided32(fill_, static_cast<Uint32>(cp)) != 0; }

float FontFace::Kerning(char32_t previous, char32_t cp) {
    if (previous == 0) return 0;
    const int k = TTF_GetFontKerningSizeGlyphs32(fill_, static_cast<Uint32>(previous), static_cast<Uint32>(cp));
    return static_cast<float>(k);
}

// The outline is a setting of the whole TTF_Font, so each width gets its own font object over the
// same bytes, and fill_ stays without one. Null on failure, which Rasterise treats as no outline.
TTF_Font* FontFace::OutlineFont(int outlinePx) {
    if (auto it = outlines_.find(outlinePx); it != outlines_.end()) return it->second;
    const auto& data = font_->data_;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, pixelSize_) : nullptr;
    if (!f) return nullptr;
    TTF_SetFontKerning(f, 1);
    TTF_SetFontOutline(f, outlinePx);
    outlines_.emplace(outlinePx, f);
    return f;
}

FontFace* FontFace::FallbackFace() {
    if (!fallbackLooked_) {
        fallbackLooked_ = true;
        if (auto fb = font_->fallback()) {
            std::string err;
            // Asks for the same pixel size, so substituted glyphs match the em size of their
            // neighbours. A null result is kept as well.
            fallback_ = fb->Face(pixelSize_, err);
        }
    }
    return fallback_;
}

// The returned reference stays valid as the cache grows, since unordered_map does not move its
// elements on a rehash. Glyphs without ink are cached too, so they are not rendered again.
const Glyph& FontFace::GetGlyph(char32_t cp, int outlinePx) {
    outlinePx = std::clamp(outlinePx, 0, kMaxOutlinePx);
    const uint64_t key = GlyphKey(cp, outlinePx);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Glyph g;
    g.codepoint = cp;
    g.outline = outlinePx;
    FontFace* source = this;
    if (!Provides(cp)) {
        FontFace* fb = FallbackFace();
        if (fb && fb->Provides(cp)) {
            source = fb;
            g.fromFallback = true;
        }
    }
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(source->fill_, static_cast<Uint32>(cp), &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = static_cast<float>(advance);
    TTF_Font* outline = outlinePx > 0 ? source->OutlineFont(outlinePx) : nullptr;
    // The baseline row must come from the font that renders, hence source->ascent_, yet the bitmap
    // goes into this face's atlas, so fallback glyphs share pages with the others.
    Rasterise(g, source->fill_, outline, source->ascent_);
    return glyphs_.emplace(key, g).first->second;
}

void FontFace::Rasterise(Glyph& g, TTF_Font* fill, TTF_Font* outline, float ascent) {
    const SDL_Color white{255, 255, 255, 255};
    const auto cp = static_cast<Uint32>(g.codepoint);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(fill, cp, &minx, &maxx, &miny, &maxy, &advance);

    SDL_Surface* fs = TTF_RenderGlyph32_Blended(fill, cp, white);
    Bitmap fb = CropCoverage(fs);
    if (fs) SDL_FreeSurface(fs);
    if (fb.width == 0) return;  // nothing to draw (a space)

    // SDL2_ttf draws a single glyph with the pen at x = max(0, -minx) and the
    // baseline at row `ascent`; an outlined font shifts both by the outline.
    const float penX = static_cast<float>(std::max(0, -minx));
    // Turns a cropped bitmap, y down, into a pen-relative box, y up. With ascent 20, y0 = 5 and
    // height 15 the bottom is 20 - (5 + 15) = 0, on the baseline; with minx = -2 and x0 = 0 the
    // left edge is -2.
    auto boxOf = [&](const Bitmap& b, float shift) {
        return Rect(static_cast<float>(b.x0) - penX - shift, ascent + shift - static_cast<float>(b.y0 + b.height),
                    static_cast<float>(b.width), static_cast<float>(b.height));
    };

    Bitmap ob;
    if (outline) {
        SDL_Surface* os = TTF_RenderGlyph32_Blended(outline, cp, white);
        ob = CropCoverage(os);
        if (os) SDL_FreeSurface(os);
    }

    GlyphAtlas::Size sizes[2] = {{fb.width, fb.height}, {ob.width, ob.height}};
    GlyphAtlas::Region regions[2];
    const std::size_t count = ob.width > 0 ? 2 : 1;
    // Both bitmaps are requested together because Glyph has one page number for the two. On
    // failure hasInk stays false while the advance is kept, so the text still leaves the gap.
    if (!atlas_.Allocate(std::span(sizes, count), std::span(regions, count))) {
        Debug::LogError("Text: glyph U+" + std::to_string(static_cast<unsigned>(g.codepoint)) + " of " + font_->path() + " at " +
                        std::to_string(pixelSize_) + " px does not fit an atlas page");
        return;
    }
    atlas_.Write(regions[0], fb.coverage.data(), fb.width);
    g.hasInk = true;
    g.page = regions[0].page;
    g.box = boxOf(fb, 0);
    g.uv = atlas_.UvOf(regions[0]);
    if (count == 2) {
        atlas_.Write(regions[1], ob.coverage.data(), ob.width);
        g.outlineBox = boxOf(ob, static_cast<float>(g.outline));
        g.outlineUv = atlas_.UvOf(regions[1]);
    } else {
        // Without an outline bitmap the glyph reports 0, so outlineBox and outlineUv are not taken
        // as filled in. The cache key still holds the requested width.
        g.outline = 0;
    }
}

}  // namespace eng
