// Line breaking, alignment and quad building of a text mesh.

#include "engine/text/TextMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/text/Font.h"

namespace eng {

namespace {

// Turns a UTF-8 string and a style into textured quads grouped by atlas page. Changing the text,
// style or rectangle only marks the mesh dirty, and the next call that goes through EnsureMesh
// pays for the rebuild. Build decodes the text, fetches glyphs, breaks lines and fills the working
// arrays in info_; Push then copies those into draw_ and derives the outline quads from the
// possibly edited corners. Both rely on outlineQuads_ running parallel to the working quads, so
// the quad order must stay the same between them.
constexpr char32_t kReplacement = 0xFFFD;

bool IsLineBreak(char32_t c) { return c == U'\n'; }
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == 0x00A0 || c == 0x3000; }
// Characters that never get a glyph of their own.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// u runs from left to right and v from bottom to top, so (0,0) gives bl and (1,1) gives tr. Values
// outside 0..1 extrapolate, which outlines need: u = -0.2 lands a fifth of the width left of the
// quad.
Vec3 Bilinear(Vec3 bl, Vec3 tl, Vec3 tr, Vec3 br, float u, float v) {
    // Exact for any quad that is a moved, turned or scaled rectangle; a
    // sensible extension for freely edited ones.
    return bl + (br - bl) * u + (tl - bl) * v + (bl - br + tr - tl) * (u * v);
}

Color32 Tint(Color32 base, uint8_t alpha) {
    // Adding 127 before dividing rounds to the nearest value: 200 * 128 = 25600, and (25600 + 127)
    // / 255 = 100. The unsigned arithmetic keeps the product from overflowing a byte.
    base.a = static_cast<uint8_t>((static_cast<unsigned>(base.a) * alpha + 127u) / 255u);
    return base;
}

}  // namespace

std::u32string DecodeUtf8(const std::string& s, std::vector<int>* offsets) {
    std::u32string out;
    out.reserve(s.size());
    if (offsets) offsets->clear();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        // The high bits of the lead byte give the sequence length; 0 marks a byte that cannot
        // start a sequence, such as a stray continuation byte.
        int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = kReplacement;
        if (len == 1) {
            cp = c;
        } else if (len > 1 && i + static_cast<std::size_t>(len) <= n) {
            // The mask keeps the payload bits of the lead byte, 0x0F for three bytes. E2 82 AC
            // gives 0x2, then 0x82, then 0x20AC.
            char32_t v = c & (0xFF >> (len + 1));
            bool ok = true;
            for (int k = 1; k < len; ++k) {
                const unsigned char cc = p[i + static_cast<std::size_t>(k)];
                if ((cc & 0xC0) != 0x80) { ok = false; break; }
                v = (v << 6) | (cc & 0x3F);
            }
            // Overlong forms, surrogates and values past U+10FFFF are malformed.
            static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
            // A rejected sequence advances by one byte only, so its remaining bytes are examined
            // again. C0 80 decodes to 0, below the two-byte minimum 0x80, and ends up as two
            // replacement characters.
            if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) cp = v;
            else len = 1;
        } else {
            len = 1;
        }
        if (offsets) offsets->push_back(static_cast<int>(i));
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

TextMesh::TextMesh() = default;
TextMesh::~TextMesh() = default;

// Equal text leaves the mesh clean, so vertices edited by a component survive a repeated
// assignment.
bool TextMesh::setText(std::string text) {
    if (text == text_) return false;
    text_ = std::move(text);
    dirty_ = true;
    return true;
}

void TextMesh::setStyle(const TextStyle& s) {
    style_ = s;
    dirty_ = true;
}

// Colours do not affect the layout, so this writes them directly and leaves dirty_ alone.
// Per-vertex colours set by a component are overwritten, and the outline alpha is recomputed from
// the new fill alpha.
void TextMesh::setColor(Color c) {
    style_.color = c;
    const Color32 c32 = Color32::From(c);
    for (auto& m : info_.meshInfo) std::fill(m.colors32.begin(), m.colors32.end(), c32);
    const Color32 o32 = Color32::From(style_.outlineColor);
    for (auto& d : draw_) {
        std::fill(d.colors32.begin(), d.colors32.end(), c32);
        std::fill(d.outlineColors32.begin(), d.outlineColors32.end(), Tint(o32, c32.a));
    }
    ++version_;
}

void TextMesh::setRect(Rect r) {
    if (r == rect_) return;
    rect_ = r;
    dirty_ = true;
}

void TextMesh::EnsureMesh() {
    if (dirty_) ForceMeshUpdate();
}

// The flag is cleared even when Build fails, so a bad size or missing font is logged once per
// change instead of on every access. Push still runs then and empties the drawn copy.
void TextMesh::ForceMeshUpdate() {
    Build();
    dirty_ = false;
    Push();
}

// A rebuild replaces the contents of info_, so pointers or iterators into its vectors must not be
// kept across one.
TextInfo& TextMesh::textInfo() {
    EnsureMesh();
    return info_;
}

Bounds TextMesh::bounds() {
    EnsureMesh();
    return bounds_;
}

Vec2 TextMesh::preferredSize() {
    EnsureMesh();
    return preferredSize_;
}

const std::vector<TextDrawMesh>& TextMesh::drawMeshes() {
    EnsureMesh();
    return draw_;
}

// Unlike the other readers this does not rebuild, so call EnsureMesh first if the mesh may be
// dirty.
GlyphAtlas* TextMesh::atlas() const { return face_ ? &face_->atlas() : nullptr; }

// Edits made before a change of text, style or rectangle are lost here, because the rebuild
// refills the working arrays before they are copied.
void TextMesh::UpdateVertexData() {
    EnsureMesh();
    Push();
}

void TextMesh::Build() {
    // Old results are dropped before the first check that can fail, so an early return leaves an
    // empty mesh and a null face_. Clearing face_ also has to come before font_ is reassigned, as
    // font_ is what keeps the face alive.
    info_ = TextInfo{};
    outlineQuads_.clear();
    error_.clear();
    face_ = nullptr;
    const Vec2 anchor = rect_.center();
    bounds_ = Bounds{Vec3(anchor), Vec3()};
    preferredSize_ = {};
    ++version_;

    const float size = style_.fontSize;
    if (!std::isfinite(size) || size <= 0 || size > kMaxFontSize) {
        error_ = "font size " + ShortestFloat(size) + " is not a size in (0, " + ShortestFloat(kMaxFontSize) + "]";
        Debug::LogError((logName_.empty() ? std::string("Text: ") : "Text '" + logName_ + "': ") + error_);
        return;
    }
    font_ = style_.font;
    if (!font_) {
        std::string err;
        font_ = Font::Default(err);
        if (!font_) {
            error_ = err;
            Debug::LogError((logName_.empty() ? std::string("Text: ") : "Text '" + logName_ + "': ") + error_);
            return;
        }
    }
    // Glyphs are rasterised at a whole pixel size and scaled to the exact one: size 36.4 uses 36
    // pixels and a scale of about 1.011. The clamp keeps sizes below 0.5 at one pixel and enlarges
    // glyphs beyond the largest raster size. All face metrics below need this scale.
    const int rasterPx = std::clamp(static_cast<int>(std::lround(size)), 1, Font::kMaxPixelSize);
    const float scale = size / static_cast<float>(rasterPx);
    {
        std::string err;
        face_ = font_->Face(rasterPx, err);
        if (!face_) {
            error_ = err;
            Debug::LogError((logName_.empty() ? std::string("Text: ") : "Text '" + logName_ + "': ") + error_);
            return;
        }
    }
    const float ow = std::isfinite(style_.outlineWidth) ? style_.outlineWidth : 0.f;
    // The width is converted to raster pixels, and a positive width never rounds down to nothing:
    // 0.3 units still gives one pixel.
    const int outlinePx = ow > 0 ? std::max(1, static_cast<int>(std::lround(ow / scale))) : 0;

    std::vector<int> offsets;
    const std::u32string cps = DecodeUtf8(text_, &offsets);
    const std::size_t n = cps.size();

    // Glyphs and advances first, so every atlas page exists before meshes are made.
    std::vector<const Glyph*> glyphs(n, nullptr);
    std::vector<float> advance(n, 0.f);
    float spaceAdvance = 0;
    {
        const Glyph& space = face_->GetGlyph(U' ', 0);
        spaceAdvance = space.advance * scale;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = cps[i];
        if (IsLineBreak(c) || c == U'\r') continue;
        // A tab is a fixed advance of four spaces, not a jump to a tab stop. It has no glyph, so
        // it also interrupts kerning.
        if (c == U'\t') { advance[i] = spaceAdvance * 4; continue; }
        if (IsControl(c)) continue;
        // These pointers are held until the quads are built, so fetching later glyphs must not
        // move earlier ones.
        glyphs[i] = &face_->GetGlyph(c, outlinePx);
        advance[i] = glyphs[i]->advance * scale;
    }

    // Line breaking: explicit breaks, and with wrapping, greedy at spaces (a
    // word wider than the whole width is broken between characters).
    const float ascent = face_->ascent() * scale;
    const float descent = face_->descent() * scale;
    const float lineHeight = face_->lineSkip() * scale + (std::isfinite(style_.lineSpacing) ? style_.lineSpacing : 0.f);
    const float spacing = std::isfinite(style_.characterSpacing) ? style_.characterSpacing : 0.f;
    const bool wrap = style_.wrap && rect_.width > 0;
    struct Line { std::size_t begin, end; };
    std::vector<Line> lines;
    std::vector<float> penX(n, 0.f);
    std::size_t i = 0;
    // Running while i equals n gives empty text one empty line, and gives "a\n" two lines. There
    // is therefore at least one line, which the lines.size() - 1 below depends on.
    while (i <= n) {
        std::size_t lineStart = i;
        float x = 0;
        char32_t prev = 0;
        std::size_t lastSpace = SIZE_MAX;
        bool broke = false;
        while (i < n && !IsLineBreak(cps[i])) {
            const char32_t c = cps[i];
            const Glyph* g = glyphs[i];
            const float pen = x + (prev && g ? face_->Kerning(prev, c) * scale : 0.f);
            // Ink can reach past the advance, as in slanted letters, so the farther of the two
            // edges decides whether the character fits.
            const float right = pen + (g && g->hasInk ? std::max(advance[i], (g->box.x + g->box.width) * scale) : advance[i]);
            // Spaces may hang over the edge without causing a break. Requiring i > lineStart puts
            // at least one character on each wrapped line, so the loop advances even when a single
            // glyph is too wide. The small tolerance absorbs float rounding.
            if (wrap && !IsSpace(c) && right > rect_.width + 0.001f && i > lineStart) {
                // The space stays on the line it ends and the next word is laid out again from x =
                // 0. With advances of 30 and a width of 100, "ab cd" overflows at c (90 + 30), so
                // the lines are "ab " and "cd".
                const std::size_t next = (lastSpace != SIZE_MAX) ? lastSpace + 1 : i;
                lines.push_back({lineStart, next});
                i = next;
                broke = true;
                break;
            }
            penX[i] = pen;
            x = pen + advance[i] + spacing;
            prev = g ? c : 0;
            if (IsSpace(c)) lastSpace = i;
            ++i;
        }
        if (broke) continue;
        if (i < n) {  // the line break ends its line
            penX[i] = x;
            lines.push_back({lineStart, i + 1});
            ++i;  // a break at the very end still starts an (empty) last line
            continue;
        }
        lines.push_back({lineStart, n});
        break;
    }

    // Vertical placement of the block, then each line.
    const int column = static_cast<int>(style_.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(style_.alignment) / 3;     // 0 top, 1 middle, 2 bottom
    // descent is negative below the baseline, so subtracting it adds height. Ascent 30, descent
    // -10 and line height 45 give 40 + 90 = 130 for three lines.
    const float blockHeight = ascent - descent + lineHeight * static_cast<float>(lines.size() - 1);
    float top = row == 0 ? rect_.yMax() : row == 1 ? rect_.center().y + blockHeight / 2 : rect_.yMin() + blockHeight;

    info_.meshInfo.resize(static_cast<std::size_t>(face_->atlas().pageCount()));
    outlineQuads_.resize(info_.meshInfo.size());
    const Color32 color = Color32::From(style_.color);
    Vec2 inkMin(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vec2 inkMax(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    float widest = 0;
    info_.characterInfo.reserve(n);

    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float width = 0;
        // Taking the maximum over visible characters drops trailing spaces and the spacing after
        // the last character, so neither shifts centred or right-aligned lines.
        for (std::size_t k = line.begin; k < line.end; ++k)
            if (!IsSpace(cps[k]) && !IsLineBreak(cps[k])) width = std::max(width, penX[k] + advance[k]);
        widest = std::max(widest, width);
        const float left = column == 0 ? rect_.xMin() : column == 1 ? rect_.center().x - width / 2 : rect_.xMax() - width;
        const float baseline = top - ascent - lineHeight * static_cast<float>(l);

        TextLineInfo li;
        li.firstCharacterIndex = static_cast<int>(line.begin);
        li.characterCount = static_cast<int>(line.end - line.begin);
        li.baseline = baseline;
        li.width = width;
        info_.lineInfo.push_back(li);

        for (std::size_t k = line.begin; k < line.end; ++k) {
            TextCharacterInfo ci;
            ci.character = cps[k];
            ci.index = offsets[k];
            ci.lineNumber = static_cast<int>(l);
            ci.baseLine = baseline;
            ci.ascender = baseline + ascent;
            ci.descender = baseline + descent;
            ci.origin = {left + penX[k], baseline};
            ci.xAdvance = ci.origin.x + advance[k];
            const Glyph* g = glyphs[k];
            if (g && g->hasInk && !IsSpace(cps[k])) {
                const float x0 = ci.origin.x + g->box.x * scale;
                const float y0 = baseline + g->box.y * scale;
                const float x1 = x0 + g->box.width * scale;
                const float y1 = y0 + g->box.height * scale;
                ci.bottomLeft = {x0, y0, 0};
                ci.topLeft = {x0, y1, 0};
                ci.topRight = {x1, y1, 0};
                ci.bottomRight = {x1, y0, 0};
                ci.isVisible = true;
                ci.materialIndex = g->page;
                TextMeshInfo& mesh = info_.meshInfo[static_cast<std::size_t>(g->page)];
                // Read before the insertion below, so it is the index of this quad's bottom-left
                // vertex.
                ci.vertexIndex = mesh.vertexCount();
                mesh.vertices.insert(mesh.vertices.end(), {ci.bottomLeft, ci.topLeft, ci.topRight, ci.bottomRight});
                const Vec4 uv = g->uv;
                mesh.uvs.insert(mesh.uvs.end(), {Vec2(uv.x, uv.y), Vec2(uv.x, uv.w), Vec2(uv.z, uv.w), Vec2(uv.z, uv.y)});
                mesh.colors32.insert(mesh.colors32.end(), 4, color);
                OutlineQuad oq{};
                if (g->outline > 0) {
                    const Rect& fb = g->box;
                    const Rect& ob = g->outlineBox;
                    oq.uv = g->outlineUv;
                    // Stored relative to the fill box so the outline can follow edited corners. A
                    // fill at x 2 with width 10 and an outline at x 0 with width 14 give u from
                    // -0.2 to 1.2.
                    oq.extent = {(ob.x - fb.x) / fb.width, (ob.y - fb.y) / fb.height,
                                 (ob.xMax() - fb.x) / fb.width, (ob.yMax() - fb.y) / fb.height};
                }
                // Pushed even without an outline, to keep entry q matched to vertices 4q to 4q +
                // 3.
                outlineQuads_[static_cast<std::size_t>(g->page)].push_back(oq);
                inkMin = {std::min(inkMin.x, x0), std::min(inkMin.y, y0)};
                inkMax = {std::max(inkMax.x, x1), std::max(inkMax.y, y1)};
            } else {
                ci.bottomLeft = {ci.origin.x, ci.descender, 0};
                ci.topLeft = {ci.origin.x, ci.ascender, 0};
                ci.topRight = {ci.xAdvance, ci.ascender, 0};
                ci.bottomRight = {ci.xAdvance, ci.descender, 0};
            }
            info_.characterInfo.push_back(ci);
        }
    }
    info_.characterCount = static_cast<int>(info_.characterInfo.size());
    info_.lineCount = static_cast<int>(lines.size());
    preferredSize_ = {widest, blockHeight};
    // The limits start inverted, so this is false when no character has a quad and the zero-size
    // bounds set at the start remain.
    if (inkMax.x >= inkMin.x) {
        const Vec2 c = (inkMin + inkMax) * 0.5f;
        const Vec2 e = (inkMax - inkMin) * 0.5f;
        bounds_ = Bounds{Vec3(c), Vec3(e)};
    }
}

void TextMesh::Push() {
    draw_.clear();
    ++version_;
    const Color32 outline = Color32::From(style_.outlineColor);
    for (std::size_t m = 0; m < info_.meshInfo.size(); ++m) {
        const TextMeshInfo& src = info_.meshInfo[m];
        if (src.vertices.empty()) continue;
        TextDrawMesh d;
        d.page = static_cast<int>(m);
        // A component may have resized the arrays; draw whole quads only, and
        // fill missing uvs or colours rather than read past them.
        const std::size_t count = src.vertices.size() / 4 * 4;
        d.vertices.assign(src.vertices.begin(), src.vertices.begin() + static_cast<std::ptrdiff_t>(count));
        d.uvs = src.uvs;
        d.uvs.resize(count);
        d.colors32 = src.colors32;
        d.colors32.resize(count, Color32::From(style_.color));
        // A component may have added meshes that Build knew nothing about; those get no outlines.
        const auto& oqs = m < outlineQuads_.size() ? outlineQuads_[m] : std::vector<OutlineQuad>{};
        const std::size_t quads = std::min(count / 4, oqs.size());
        for (std::size_t q = 0; q < quads; ++q) {
            const OutlineQuad& oq = oqs[q];
            if (oq.extent.z <= oq.extent.x) continue;  // this glyph has no outline bitmap
            const Vec3* v = &d.vertices[q * 4];
            const Vec4 e = oq.extent;
            d.outlineVertices.insert(d.outlineVertices.end(),
                                     {Bilinear(v[0], v[1], v[2], v[3], e.x, e.y), Bilinear(v[0], v[1], v[2], v[3], e.x, e.w),
                                      Bilinear(v[0], v[1], v[2], v[3], e.z, e.w), Bilinear(v[0], v[1], v[2], v[3], e.z, e.y)});
            const Vec4 uv = oq.uv;
            d.outlineUvs.insert(d.outlineUvs.end(), {Vec2(uv.x, uv.y), Vec2(uv.x, uv.w), Vec2(uv.z, uv.w), Vec2(uv.z, uv.y)});
            // Each outline corner takes the alpha of its fill corner, so fading single characters
            // fades their outlines too.
            for (int k = 0; k < 4; ++k) d.outlineColors32.push_back(Tint(outline, d.colors32[q * 4 + static_cast<std::size_t>(k)].a));
        }
        draw_.push_back(std::move(d));
    }
}

}  // namespace eng
