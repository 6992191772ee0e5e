// Fonts (asset class "Font"): a TrueType file and, per pixel size, a face
// whose glyphs are rasterised on demand by SDL2_ttf into a glyph atlas.
//
// Scene data names a font by its file under the assets folder, e.g.
// "fonts/Quicksand-Bold.ttf". The game's fonts come from Debian font packages
// and are copied by the build into the baked asset folder,
// <build>/assets/fonts/, where names resolve when the assets folder lacks
// them (see docs/text.md).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/text/GlyphAtlas.h"

struct _TTF_Font;

namespace eng {

class Font;

// One glyph of a face, with its bitmaps placed in the face's atlas. Boxes are
// in pixels relative to the pen position on the baseline, y up.
struct Glyph {
    char32_t codepoint = 0;
    float advance = 0;
    bool hasInk = false;        // false for spaces and empty glyphs: no bitmap
    bool fromFallback = false;  // drawn from the fallback font
    int page = -1;              // atlas page of both bitmaps
    Rect box;                   // the fill bitmap
    Vec4 uv;                    // (u0, v0, u1, v1) of the fill bitmap
    int outline = 0;            // outline width in pixels the outline bitmap was made with
    Rect outlineBox;            // the outline bitmap (drawn behind the fill), when outline > 0
    Vec4 outlineUv;
};

// A font at one pixel size (the em size): metrics, glyphs and their atlas.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    int pixelSize() const { return pixelSize_; }
    float ascent() const { return ascent_; }     // above the baseline, > 0
    float descent() const { return descent_; }   // below the baseline, <= 0
    float lineSkip() const { return lineSkip_; } // baseline to baseline

    // The glyph of `cp`, with an outline bitmap of `outlinePx` pixels when > 0.
    // A code point the font lacks comes from the fallback font when that has
    // it, else it is the font's missing-glyph box.
    const Glyph& GetGlyph(char32_t cp, int outlinePx = 0);
    // Pen adjustment between two neighbouring glyphs (0 without kerning data).
    float Kerning(char32_t previous, char32_t cp);
    bool Provides(char32_t cp) const;

    GlyphAtlas& atlas() { return atlas_; }
    const Font& font() const { return *font_; }

private:
    friend class Font;
    FontFace(Font& font, int pixelSize, _TTF_Font* fill);
    _TTF_Font* OutlineFont(int outlinePx);
    FontFace* FallbackFace();
    void Rasterise(Glyph& g, _TTF_Font* fill, _TTF_Font* outline, float ascent);

    Font* font_;
    int pixelSize_;
    _TTF_Font* fill_;
    std::map<int, _TTF_Font*> outlines_;  // TTF_SetFontOutline is per font object
    float ascent_ = 0, descent_ = 0, lineSkip_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;  // (code point, outline)
    GlyphAtlas atlas_;
    bool fallbackLooked_ = false;
    FontFace* fallback_ = nullptr;  // owned by the fallback font
};

class Font : public Asset {
public:
    static constexpr const char* kAssetClass = "Font";
    // The game's text font and the font missing glyphs are taken from.
    static constexpr const char* kDefaultName = "fonts/Quicksand-Bold.ttf";
    static constexpr const char* kFallbackName = "fonts/DejaVuSans.ttf";
    // Pixel sizes glyphs are rasterised at; larger text scales these glyphs.
    static constexpr int kMaxPixelSize = 192;

    ~Font() override;

    // Through the asset cache, by name under the asset folders.
    static std::shared_ptr<Font> Load(const std::string& name, std::string& error);
    // The game font (kDefaultName).
    static std::shared_ptr<Font> Default(std::string& error);
    // A TrueType file at `path`; the error names the file and what is wrong.
    static std::shared_ptr<Font> FromFile(const std::string& path, std::string& error);
    // The file an asset name refers to: the assets folder first, then the
    // baked asset folder. Empty when neither has it or the name escapes them.
    static std::string FindFile(const std::string& name);

    const std::string& path() const { return path_; }
    std::string familyName() const;
    // The face at `pixelSize` (1..kMaxPixelSize), opened on first use.
    FontFace* Face(int pixelSize, std::string& error);

    // The font missing glyphs come from; null for the fallback font itself or
    // when it cannot be loaded. Settable for tests and special fonts.
    std::shared_ptr<Font> fallback();
    void setFallback(std::shared_ptr<Font> f);

private:
    friend class FontFace;
    Font() = default;
    std::string path_;
    std::vector<uint8_t> data_;  // the file; faces read from it
    std::map<int, std::unique_ptr<FontFace>> faces_;
    bool fallbackResolved_ = false;
    std::shared_ptr<Font> fallback_;
};

}  // namespace eng
