// Drawing parameters shared by renderers: a texture offset and scale applied
// to the texture coordinates (uv * scale + offset), which scroll a
// repeat-wrapped texture endlessly, and a tint multiplied into the colour.
// Material files are JSON: {"mainTextureOffset": [0, 0], "mainTextureScale": [1, 1], "color": [1, 1, 1, 1]}.
#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace eng {

class Material : public Asset {
    ENG_RECORD(Material)
public:
    static constexpr const char* kAssetClass = "Material";

    Vec2 mainTextureOffset;
    Vec2 mainTextureScale{1, 1};
    Color color = Color::white();
};

}  // namespace eng
