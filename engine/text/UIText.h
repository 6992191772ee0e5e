// UI text: a Graphic under a canvas, laid out inside its RectTransform.
//
// Scene fields: "text", "font", "fontSize" (canvas units), "color",
// "alignment" (where in the rectangle the block of lines sits), "outlineWidth",
// "outlineColor", "characterSpacing", "lineSpacing", "wrap" (break lines to
// the rectangle's width; default on) and "raycastTarget".
//
// Per-character geometry is in the rect transform's local space (canvas
// units). Setting a different text sends the TextChanged notice with this label.
#pragma once

#include <memory>
#include <string>

#include "engine/text/TextMesh.h"
#include "engine/ui/Graphic.h"

namespace eng {

class Font;

class UIText : public Graphic {
    ENG_CLASS(UIText, Graphic)
public:
    UIText();
    ~UIText() override;

    std::string text() const { return mesh_.text(); }
    void setText(std::string text);
    void setColor(Color c) override;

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
    bool wrap() const { return mesh_.style().wrap; }
    void setWrap(bool w);

    // --- per-character geometry (rect transform local space) ---
    TextInfo& textInfo();
    void ForceMeshUpdate();
    void UpdateVertexData();
    Bounds textBounds();
    TextMesh& mesh();

    void PopulateMesh(UIMesh& mesh) const override;

private:
    template <class F> void Restyle(F&& change);
    // Lays out in the current rectangle, rebuilding only when something changed.
    void Sync() const;

    mutable TextMesh mesh_;
};

}  // namespace eng
