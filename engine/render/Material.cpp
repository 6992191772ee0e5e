/*
 * Describes a material's fields for reflection, registers a loader with Assets that builds a
 * Material from JSON text, and copies a material's wrap mode onto a texture. The loader returns
 * null on failure, with a message that names the file.
 */
#include "engine/render/Material.h"

#include "engine/core/TextFile.h"
#include "engine/scene/JsonRecords.h"

namespace eng {

ENG_REFLECT(Material) {
    r.field("mainTextureOffset", &Material::mainTextureOffset);
    r.field("mainTextureScale", &Material::mainTextureScale);
    r.field("color", &Material::color);
    r.field("wrapMode", &Material::wrapMode);
}

void Material::ApplyWrapTo(Texture2D* tex) const {
    if (!tex || wrapMode == WrapMode::Texture) return;
    tex->wrapMode = wrapMode == WrapMode::Repeat ? Texture2D::Wrap::Repeat : Texture2D::Wrap::Clamp;
}

namespace {
// Runs during static initialisation; the bool is only there so that the lambda has something to
// initialise.
const bool kMaterialRegistered = [] {
    Assets::RegisterLoader(Material::kAssetClass, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
        std::string text;
        if (!Assets::ReadFile(name, "material file", text, error)) return nullptr;
        std::string why;
        JsonReadOptions opts;
        opts.error = &why;
        auto m = FromJson<Material>(text, opts);
        if (!m) {
            error = "material file '" + name + "': " + (why.empty() ? std::string("not a material object") : why);
            return nullptr;
        }
        return std::make_shared<Material>(*m);
    });
    return true;
}();
}  // namespace

}  // namespace eng
