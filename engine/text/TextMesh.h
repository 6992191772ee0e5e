// Text layout into per-character quads, and the per-character geometry that
// effects read, change and push back (text bent along a curve, waving text).
//
// Units: a mesh is laid out in "text units", the pixels of the 1080 x 1920
// reference screen: a font size of 60 makes an em 60 units tall. UI text uses
// them as UI pixels; world labels map 100 text units to one world unit, the
// pixels-per-unit of the game's sprites (TextLabel::kUnitsPerWorldUnit).
//
// Two copies of the vertex data exist: the working arrays in textInfo(), which
// a component may change freely, and the pushed copy that is drawn. A rebuild
// (ForceMeshUpdate, or a change of text or style) refills both;
// UpdateVertexData() copies the working arrays into the drawn copy.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class Font;
class FontFace;
class GlyphAtlas;

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

// Everything a layout depends on besides the text and its rectangle.
struct TextStyle {
    std::shared_ptr<Font> font;          // null: the game font (Font::kDefaultName)
    float fontSize = 36;                 // em size, text units; finite and > 0
    Color color = Color::white();
    TextAlignment alignment = TextAlignment::Center;
    float characterSpacing = 0;          // extra advance after each character, text units
    float lineSpacing = 0;               // extra distance between baselines, text units
    float outlineWidth = 0;              // text units; 0 draws no outline
    Color outlineColor = Color::black();
    bool wrap = false;                   // break lines to fit the rectangle's width (when > 0)
};

// One character of the text (every code point, spaces and line breaks included).
struct TextCharacterInfo {
    char32_t character = 0;
    int index = 0;            // byte offset of the character in the UTF-8 text
    int lineNumber = 0;
    bool isVisible = false;   // has a quad; spaces, line breaks and empty glyphs do not
    int materialIndex = -1;   // mesh (atlas page) of the quad; -1 when invisible
    int vertexIndex = -1;     // first of its four vertices in that mesh; -1 when invisible
    float baseLine = 0;       // y of the baseline
    float ascender = 0;       // y of the line's ascender and descender
    float descender = 0;
    Vec2 origin;              // pen position on the baseline
    float xAdvance = 0;       // x of the pen after it
    // Quad corners as laid out (for invisible characters: the pen box
    // from the descender to the ascender).
    Vec3 bottomLeft, topLeft, topRight, bottomRight;
};

struct TextLineInfo {
    int firstCharacterIndex = 0;
    int characterCount = 0;
    float baseline = 0;
    float width = 0;          // advance width without trailing spaces
};

// The geometry of one material: the quads whose glyphs are on one atlas page.
// Four vertices per visible character, in the order bottom-left, top-left,
// top-right, bottom-right; two triangles (0,1,2) and (2,3,0) per quad.
struct TextMeshInfo {
    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;
    std::vector<Color32> colors32;
    int vertexCount() const { return static_cast<int>(vertices.size()); }
};

struct TextInfo {
    int characterCount = 0;
    int lineCount = 0;
    std::vector<TextCharacterInfo> characterInfo;
    std::vector<TextLineInfo> lineInfo;
    std::vector<TextMeshInfo> meshInfo;  // index = materialIndex = atlas page
};

// What is drawn: the pushed quads of one atlas page, and the outline quads
// (drawn first, behind every fill) derived from the fill quads when pushed.
struct TextDrawMesh {
    int page = 0;
    std::vector<Vec3> vertices;
    std::vector<Vec2> uvs;
    std::vector<Color32> colors32;
    std::vector<Vec3> outlineVertices;  // empty without an outline
    std::vector<Vec2> outlineUvs;
    std::vector<Color32> outlineColors32;
};

class TextMesh {
public:
    TextMesh();
    ~TextMesh();
    TextMesh(const TextMesh&) = delete;
    TextMesh& operator=(const TextMesh&) = delete;

    const std::string& text() const { return text_; }
    // True when the text differs from the current one (the mesh then rebuilds).
    bool setText(std::string text);

    const TextStyle& style() const { return style_; }
    void setStyle(const TextStyle& s);
    // Recolours the working and drawn vertices in place: edited positions survive.
    void setColor(Color c);

    // The layout area, text units. Alignment places the lines inside it; a
    // zero-size rectangle is a point the text is aligned to.
    Rect rect() const { return rect_; }
    void setRect(Rect r);

    // Rebuilds from the text and style now, and pushes the result.
    void ForceMeshUpdate();
    // Rebuilds when the text, style or rectangle changed since the last build.
    void EnsureMesh();
    bool dirty() const { return dirty_; }

    // The per-character data and the working vertex arrays (rebuilt first when dirty).
    TextInfo& textInfo();
    // Copies the working vertices, uvs and colours of every mesh to the drawn copy.
    void UpdateVertexData();

    // Box of the visible characters' quads as laid out, text units; zero-size
    // at the alignment point when nothing is visible.
    Bounds bounds();
    // Width of the widest line and height of the block of lines.
    Vec2 preferredSize();

    // The pushed geometry (rebuilt first when dirty).
    const std::vector<TextDrawMesh>& drawMeshes();
    // The atlas the glyphs are on; null when the last build failed.
    GlyphAtlas* atlas() const;
    // Why the last build produced no geometry (bad size, missing font); empty when it worked.
    const std::string& error() const { return error_; }
    // Bumped by every rebuild and push, so drawers can tell the mesh changed.
    uint64_t version() const { return version_; }
    // Names the owner in logged errors ("Text 'Canvas/Title': ...").
    void setLogName(std::string name) { logName_ = std::move(name); }

    static constexpr float kMaxFontSize = 4096;

private:
    struct OutlineQuad {
        Vec4 uv;       // outline bitmap on the page
        Vec4 extent;   // (u0, v0, u1, v1) of the outline box in the fill quad's own 0..1 frame
    };
    void Build();
    void Push();

    std::string text_;
    TextStyle style_;
    Rect rect_;
    bool dirty_ = true;
    TextInfo info_;
    std::vector<std::vector<OutlineQuad>> outlineQuads_;  // per mesh, per quad
    std::vector<TextDrawMesh> draw_;
    Bounds bounds_;
    Vec2 preferredSize_;
    FontFace* face_ = nullptr;
    std::shared_ptr<Font> font_;  // keeps the face alive
    std::string error_;
    std::string logName_;
    uint64_t version_ = 0;
};

// Decodes UTF-8; a malformed sequence yields U+FFFD for its first byte.
// `offsets` receives the byte offset of each code point.
std::u32string DecodeUtf8(const std::string& s, std::vector<int>* offsets = nullptr);

}  // namespace eng

ENG_ENUM(eng::TextAlignment, TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight)
