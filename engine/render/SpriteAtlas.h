// Baked sprite atlases: the pages and metadata that pp-atlasbake writes from
// assets/art/<atlas>/*.svg into the build's assets/atlases/. Scene data names
// an atlas sprite "<atlas>/<sprite>" ("ui/button_green"); the Sprite loader
// hands such names to the resolver installed here, which loads the atlas
// once (asset class "SpriteAtlas", cached) and returns its sprite.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

namespace eng {

class SpriteAtlas : public Asset {
public:
    static constexpr const char* kAssetClass = "SpriteAtlas";
    // Where the metadata of atlas `name` lives, as an asset name.
    static std::string MetadataName(const std::string& atlas) { return "atlases/" + atlas + ".json"; }

    // Builds an atlas from its metadata document. `file` names the document in
    // errors; `loadPage` gives the texture of a page file named in it (a plain
    // file name next to the metadata). Null with `error` set ("file: where:
    // what") when the document is malformed: unknown format, bad or duplicate
    // sprite names, rectangles outside their page, bad pivots or scales.
    using PageLoader = std::function<std::shared_ptr<Texture2D>(const std::string& pageFile, std::string& error)>;
    static std::shared_ptr<SpriteAtlas> Parse(const std::string& file, const std::string& text, const PageLoader& loadPage,
                                              std::string& error);
    // Loads atlas `name` from the assets (metadata and pages), uncached; the
    // asset loader of class "SpriteAtlas" calls it.
    static std::shared_ptr<SpriteAtlas> LoadFromAssets(const std::string& name, std::string& error);

    const std::string& name() const { return name_; }
    // The sprite of that name in this atlas, or null.
    std::shared_ptr<Sprite> Find(std::string_view sprite) const;
    std::vector<std::string> spriteNames() const;
    const std::vector<std::shared_ptr<Texture2D>>& pages() const { return pages_; }

    // "<atlas>/<sprite>" through the asset cache; null with `error` set when
    // the name has no atlas part, the atlas does not load or lacks the sprite.
    static std::shared_ptr<Sprite> Resolve(const std::string& name, std::string& error);
    // Makes Resolve the Sprite loader's named resolver. Done when the program
    // starts; call again after something replaced it.
    static void InstallResolver();

private:
    std::string name_;
    std::vector<std::shared_ptr<Texture2D>> pages_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace eng
