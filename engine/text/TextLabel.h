// World text: a label drawn among the sprites in the sorted world (a
// Renderer, so it has a sortingOrder and obeys masks).
//
// Scene fields: "text", "font" (a Font asset; default the game font),
// "fontSize" (em size in text units: 100 per world unit, like sprite pixels),
// "color", "alignment", "outlineWidth" (text units), "outlineColor",
// "characterSpacing", "lineSpacing", "wrapWidth" (text units, 0: no
// wrapping), "sortingOrder" and "maskInteraction".
//
// The label is laid out around its object's origin: alignment says which
// point of the text sits there (Center: the middle of the block; TopLeft: the
// top-left corner). With a wrap width the lines break to fit a box that wide,
// centred on the origin.
//
// Per-character geometry (textInfo, ForceMeshUpdate, UpdateVertexData,
// textBounds) is in the label's own text units, see TextMesh.h. Setting a
// different text sends the TextChanged notice with this label.
#pragma once

#include <memory>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/text/TextMesh.h"
#include "engine/text/UIText.h"

namespace eng {

class Font;

class TextLabel : public Renderer {
    ENG_CLASS(TextLabel, Renderer)
public:
    // Text units per world unit (the pixels per unit of the game's sprites).
    static constexpr float kUnitsPerWorldUnit = 100;

    TextLabel();
    ~TextLabel() override;

    std::string text() const { return mesh_.text(); }
    void setText(std::string text);
    Color color() const { return mesh_.style().color; }
    void setColor(Color c);

    const std::shared_ptr<Font>& font() const { return mesh_.style().font; }
    void setFont(std::shared_ptr<Font> f);
    float fontSize() const { return mesh_.style().fontSize; }
    void setFontSize(float s);
    TextAlignment alignment() const { return mesh_.style().alignment; }
    void setAlignment(TextAlignment a);
    float outlineWidth() const { return mesh_.style().outlineWidth; }
    void setOutlineWidth(float w);
    Color outlineColor() const { return mesh_.style().outlineColor; }
    void setOutlineColor(Color c);
    float characterSpacing() const { return mesh_.style().characterSpacing; }
    void setCharacterSpacing(float s);
    float lineSpacing() const { return mesh_.style().lineSpacing; }
    void setLineSpacing(float s);
    float wrapWidth() const { return wrapWidth_; }
    void setWrapWidth(float w);

    // --- per-character geometry (text units, the label's local space x 100) ---
    TextInfo& textInfo();
    void ForceMeshUpdate();
    void UpdateVertexData();
    // Box of the visible characters as laid out (text units).
    Bounds textBounds();
    TextMesh& mesh();

    // World box of what is drawn (pushed vertices and outlines).
    Bounds bounds() const override;
    void Draw(DrawList& list) override;

private:
    template <class F> void Restyle(F&& change);
    void Sync() const;

    mutable TextMesh mesh_;
    float wrapWidth_ = 0;
};

}  // namespace eng
