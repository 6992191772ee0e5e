// Drawing parameters shared by renderers: a texture offset and scale applied
// to the texture coordinates (uv * scale + offset), which scroll a
// repeat-wrapped texture endlessly, and a tint multiplied into the colour.
// Material files are JSON: {"mainTextureOffset": [0, 0], "mainTextureScale": [1, 1], "color": [1, 1, 1, 1],
// "wrapMode": "Repeat"}.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/render/Texture2D.h"

namespace eng {

class Material : public Asset {
    ENG_RECORD(Material)
public:
    static constexpr const char* kAssetClass = "Material";

    Vec2 mainTextureOffset;
    Vec2 mainTextureScale{1, 1};
    Color color = Color::white();

    // The wrap mode the material gives its renderer's texture when drawn, so
    // scene data can make a PNG texture repeat for a scrolling surface.
    // Texture leaves the texture's own mode. The mode belongs to the texture:
    // every other user of that texture samples it the same way.
    enum class WrapMode { Texture, Clamp, Repeat };
    WrapMode wrapMode = WrapMode::Texture;
    // Sets `tex`'s wrap mode as wrapMode asks (nothing for Texture or a null texture).
    void ApplyWrapTo(Texture2D* tex) const;
};

}  // namespace eng

ENG_ENUM(eng::Material::WrapMode, Texture, Clamp, Repeat)
