// World text labels: layout in text units, drawn in world units.

#include "engine/text/TextLabel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextChanged.h"

namespace eng {

// The limits given here are declarations for the validator; the setters below store what they are
// given without clamping it.
ENG_REFLECT(TextLabel) {
    r.property("text", &TextLabel::text, &TextLabel::setText);
    r.property("font", &TextLabel::font, &TextLabel::setFont);
    r.property("fontSize", &TextLabel::fontSize, &TextLabel::setFontSize).above(0).max(TextMesh::kMaxFontSize);
    r.property("color", &TextLabel::color, &TextLabel::setColor);
    r.property("alignment", &TextLabel::alignment, &TextLabel::setAlignment);
    r.property("outlineWidth", &TextLabel::outlineWidth, &TextLabel::setOutlineWidth).min(0);
    r.property("outlineColor", &TextLabel::outlineColor, &TextLabel::setOutlineColor);
    r.property("characterSpacing", &TextLabel::characterSpacing, &TextLabel::setCharacterSpacing).finite();
    r.property("lineSpacing", &TextLabel::lineSpacing, &TextLabel::setLineSpacing).finite();
    r.property("wrapWidth", &TextLabel::wrapWidth, &TextLabel::setWrapWidth).min(0);  // 0: no wrapping
}

TextLabel::TextLabel() = default;
TextLabel::~TextLabel() = default;

void TextLabel::setText(std::string text) {
    // The mesh takes the new text before the notice goes out, and the handlers run inside this
    // call, so they already see the new text.
    if (mesh_.setText(std::move(text))) TextChanged::Send(this);
}

void TextLabel::setColor(Color c) {
    // While a rebuild is pending the colour only has to reach the style, which that rebuild reads.
    // Otherwise the mesh is recoloured in place, with no new layout.
    if (mesh_.dirty()) {
        Restyle([&](TextStyle& s) { s.color = c; });
    } else {
        mesh_.setColor(c);  // keeps edited vertices
    }
}

// Edits a copy of the style and hands it back whole, so a setter changes one field and leaves the
// others as they were. The change runs before this returns, which is why the setters can capture
// their arguments by reference.
template <class F>
void TextLabel::Restyle(F&& change) {
    TextStyle s = mesh_.style();
    change(s);
    mesh_.setStyle(s);
}

void TextLabel::setFont(std::shared_ptr<Font> f) { Restyle([&](TextStyle& s) { s.font = std::move(f); }); }
void TextLabel::setFontSize(float v) { Restyle([&](TextStyle& s) { s.fontSize = v; }); }
void TextLabel::setAlignment(TextAlignment a) { Restyle([&](TextStyle& s) { s.alignment = a; }); }
void TextLabel::setOutlineWidth(float w) { Restyle([&](TextStyle& s) { s.outlineWidth = w; }); }
void TextLabel::setOutlineColor(Color c) { Restyle([&](TextStyle& s) { s.outlineColor = c; }); }
void TextLabel::setCharacterSpacing(float v) { Restyle([&](TextStyle& s) { s.characterSpacing = v; }); }
void TextLabel::setLineSpacing(float v) { Restyle([&](TextStyle& s) { s.lineSpacing = v; }); }

void TextLabel::setWrapWidth(float w) {
    // Kept as given, so the getter returns the same value. The style only learns whether to wrap;
    // the width itself reaches the mesh in Sync.
    wrapWidth_ = w;
    Restyle([&](TextStyle& s) { s.wrap = std::isfinite(w) && w > 0; });
}

// Brings the mesh up to date, and is called first by whatever reads or draws it. It is const, with
// mesh_ mutable, so that bounds() can use it too.
void TextLabel::Sync() const {
    const float w = std::isfinite(wrapWidth_) ? std::max(0.f, wrapWidth_) : 0.f;
    // The box is centred on the origin and has no height: a wrap width of 300 spans x from -150 to
    // 150 at y = 0.
    mesh_.setRect(Rect(-w / 2, 0, w, 0));
    // The object's path is built only when a rebuild is due, and only when attached, since
    // gameObject() is needed for it.
    if (mesh_.dirty() && attached()) mesh_.setLogName(gameObject().path());
    mesh_.EnsureMesh();
}

TextInfo& TextLabel::textInfo() {
    Sync();
    return mesh_.textInfo();
}

void TextLabel::ForceMeshUpdate() {
    Sync();
    mesh_.ForceMeshUpdate();
}

void TextLabel::UpdateVertexData() {
    Sync();
    mesh_.UpdateVertexData();
}

Bounds TextLabel::textBounds() {
    Sync();
    return mesh_.bounds();
}

// Text set directly on the returned mesh bypasses setText above, and with it the notice sent
// there.
TextMesh& TextLabel::mesh() {
    Sync();
    return mesh_;
}

Bounds TextLabel::bounds() const {
    Sync();
    const Mat4& m = transform().localToWorldMatrix();
    constexpr float k = 1 / kUnitsPerWorldUnit;
    // Starting from an inverted box lets the first point set both corners. The lowest float is
    // -max(); min() is the smallest positive normal one.
    Vec2 lo(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    Vec2 hi(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max());
    auto add = [&](Vec3 p) {
        // Each vertex is scaled and transformed by itself, so the box stays tight under rotation.
        // A vertex at x = 250 text units is 2.5 before the matrix.
        const Vec2 w = m.MultiplyPoint(p * k).xy();
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    };
    for (const TextDrawMesh& d : mesh_.drawMeshes()) {
        for (const Vec3& p : d.vertices) add(p);
        for (const Vec3& p : d.outlineVertices) add(p);
    }
    const float z = transform().position().z;
    // Still inverted means there were no vertices: the result is a box without size at the
    // object's position.
    if (hi.x < lo.x) return {transform().position(), {}};
    // Centre and half size: corners (1, 2) and (5, 4) give centre (3, 3) and extents (2, 1).
    return {Vec3((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, z), Vec3((hi.x - lo.x) / 2, (hi.y - lo.y) / 2, 0)};
}

void TextLabel::Draw(DrawList& list) {
    Sync();
    GlyphAtlas* atlas = mesh_.atlas();
    if (!atlas) return;
    const Mat4& m = transform().localToWorldMatrix();
    constexpr float k = 1 / kUnitsPerWorldUnit;
    auto emit = [&](const std::shared_ptr<Texture2D>& tex, const std::vector<Vec3>& v, const std::vector<Vec2>& uv,
                    const std::vector<Color32>& c) {
        // Written as q + 3 < size so that an empty list ends at once without unsigned wrap-around,
        // and an incomplete last quad is left out.
        for (std::size_t q = 0; q + 3 < v.size(); q += 4) {
            // All four corners must be transparent to skip the quad; with one visible corner the
            // alpha still blends across it.
            if (c[q].a == 0 && c[q + 1].a == 0 && c[q + 2].a == 0 && c[q + 3].a == 0) continue;
            auto at = [&](std::size_t i) { return DrawVertex{m.MultiplyPoint(v[i] * k).xy(), uv[i], c[i]}; };
            // Mesh order is BL, TL, TR, BR; the draw list takes BL, BR, TR, TL.
            const DrawVertex corners[4] = {at(q), at(q + 3), at(q + 2), at(q + 1)};
            list.AddQuad(tex, corners);
        }
    };
    const auto& meshes = mesh_.drawMeshes();
    // Every outline behind every fill, so outlines never cover a neighbour's letter.
    for (const TextDrawMesh& d : meshes)
        if (!d.outlineVertices.empty()) emit(atlas->texture(d.page), d.outlineVertices, d.outlineUvs, d.outlineColors32);
    // texture() applies glyph texels written since the last call, so newly added glyphs are in the
    // page before it is drawn.
    for (const TextDrawMesh& d : meshes) emit(atlas->texture(d.page), d.vertices, d.uvs, d.colors32);
}

}  // namespace eng
