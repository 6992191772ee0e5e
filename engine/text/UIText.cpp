// UI text: layout in the rect transform's rectangle, emitted as UI geometry.

#include "engine/text/UIText.h"

#include "engine/core/GameObject.h"
#include "engine/text/Font.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextChanged.h"
#include "engine/ui/RectTransform.h"

namespace eng {

// Exposes a TextMesh as a UI graphic that is laid out in its rect transform and emitted as
// textured quads. Style setters go through Restyle, which marks the mesh dirty, and the geometry
// accessors and PopulateMesh first call Sync to bring the rectangle and layout up to date. The
// colour is held both by Graphic and by the mesh style, so setColor must update the two together.
ENG_REFLECT(UIText) {
    r.property("text", &UIText::text, &UIText::setText);
    r.property("font", &UIText::font, &UIText::setFont);
    r.property("fontSize", &UIText::fontSize, &UIText::setFontSize).above(0).max(TextMesh::kMaxFontSize);
    r.property("alignment", &UIText::alignment, &UIText::setAlignment);
    r.property("outlineWidth", &UIText::outlineWidth, &UIText::setOutlineWidth).min(0);
    r.property("outlineColor", &UIText::outlineColor, &UIText::setOutlineColor);
    r.property("characterSpacing", &UIText::characterSpacing, &UIText::setCharacterSpacing).finite();
    r.property("lineSpacing", &UIText::lineSpacing, &UIText::setLineSpacing).finite();
    r.property("wrap", &UIText::wrap, &UIText::setWrap);
}

UIText::UIText() {
    TextStyle s;
    s.wrap = true;
    s.color = Graphic::color();
    mesh_.setStyle(s);
}

UIText::~UIText() = default;

// The notice goes out only for a real change and after the new text is stored, so a listener that
// reads textInfo() gets the new layout.
void UIText::setText(std::string text) {
    if (mesh_.setText(std::move(text))) TextChanged::Send(this);
}

void UIText::setColor(Color c) {
    Graphic::setColor(c);
    // A dirty mesh will be rebuilt anyway, so storing the colour in the style is enough.
    if (mesh_.dirty()) Restyle([&](TextStyle& s) { s.color = c; });
    else mesh_.setColor(c);  // keeps edited vertices
}

template <class F>
void UIText::Restyle(F&& change) {
    // Works on a copy because the mesh exposes its style as const; setStyle then forces a rebuild
    // even if the value is unchanged, discarding edited vertices.
    TextStyle s = mesh_.style();
    change(s);
    mesh_.setStyle(s);
}

void UIText::setFont(std::shared_ptr<Font> f) { Restyle([&](TextStyle& s) { s.font = std::move(f); }); }
void UIText::setFontSize(float v) { Restyle([&](TextStyle& s) { s.fontSize = v; }); }
void UIText::setAlignment(TextAlignment a) { Restyle([&](TextStyle& s) { s.alignment = a; }); }
void UIText::setOutlineWidth(float w) { Restyle([&](TextStyle& s) { s.outlineWidth = w; }); }
void UIText::setOutlineColor(Color c) { Restyle([&](TextStyle& s) { s.outlineColor = c; }); }
void UIText::setCharacterSpacing(float v) { Restyle([&](TextStyle& s) { s.characterSpacing = v; }); }
void UIText::setLineSpacing(float v) { Restyle([&](TextStyle& s) { s.lineSpacing = v; }); }
void UIText::setWrap(bool w) { Restyle([&](TextStyle& s) { s.wrap = w; }); }

void UIText::Sync() const {
    if (!attached()) return;
    // The rectangle comes first because a new one can make the mesh dirty, and the log name must
    // be set before EnsureMesh, which may log an error.
    if (RectTransform* rt = rectTransform()) mesh_.setRect(rt->rect());
    if (mesh_.dirty()) mesh_.setLogName(gameObject().path());
    mesh_.EnsureMesh();
}

TextInfo& UIText::textInfo() {
    Sync();
    return mesh_.textInfo();
}

void UIText::ForceMeshUpdate() {
    Sync();
    mesh_.ForceMeshUpdate();
}

void UIText::UpdateVertexData() {
    Sync();
    mesh_.UpdateVertexData();
}

Bounds UIText::textBounds() {
    Sync();
    return mesh_.bounds();
}

// Calling setText on the returned mesh bypasses the TextChanged notice.
TextMesh& UIText::mesh() {
    Sync();
    return mesh_;
}

void UIText::PopulateMesh(UIMesh& out) const {
    Sync();
    GlyphAtlas* atlas = mesh_.atlas();
    // The atlas is null after a failed build, and then nothing is drawn.
    if (!atlas) return;
    auto emit = [&](const std::vector<Vec3>& v, const std::vector<Vec2>& uv, const std::vector<Color32>& c) {
        // Writing the test as q + 3 < size avoids unsigned wraparound on an empty array and stops
        // before an incomplete quad.
        for (std::size_t q = 0; q + 3 < v.size(); q += 4) {
            auto at = [&](std::size_t i) { return UIVertex{v[i].xy(), uv[i], c[i].toColor()}; };
            out.AddQuad(at(q), at(q + 1), at(q + 2), at(q + 3));
        }
    };
    const auto& meshes = mesh_.drawMeshes();
    // Every outline behind every fill, so outlines never cover a neighbour's letter.
    for (const TextDrawMesh& d : meshes) {
        if (d.outlineVertices.empty()) continue;
        // The texture is set before the quads of each page, since their uvs refer to that page
        // alone.
        out.SetTexture(atlas->texture(d.page));
        emit(d.outlineVertices, d.outlineUvs, d.outlineColors32);
    }
    for (const TextDrawMesh& d : meshes) {
        out.SetTexture(atlas->texture(d.page));
        emit(d.vertices, d.uvs, d.colors32);
    }
}

}  // namespace eng
