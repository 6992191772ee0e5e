// Bakes one folder of SVG sprites (assets/art/<atlas>/) into texture atlas
// pages (<atlas>_<n>.png) and a metadata file (<atlas>.json) that the engine's
// SpriteAtlas reads. The folder may hold an atlas.json with its settings and
// per-sprite overrides; see docs/art-pipeline.md.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace atlasbake {

struct SpriteSettings {
    std::optional<float> pivotX, pivotY;  // 0..1 of the sprite, from its bottom-left
    std::optional<float> pixelsPerUnit;
    std::optional<float> scale;
};

struct AtlasSettings {
    float pixelsPerUnit = 100;  // texels per world unit
    float scale = 1;            // texels per SVG pixel
    int padding = 4;            // empty texels between neighbouring sprites
    int extrude = 2;            // edge texels repeated around each sprite
    int maxPageSize = 2048;
    std::map<std::string, SpriteSettings> sprites;  // by sprite name
};

// Reads an atlas.json document. `file` names it in errors.
bool ParseAtlasSettings(const std::string& text, const std::string& file, AtlasSettings& out, std::string& error);

struct BakedSprite {
    std::string name;
    std::string source;  // the SVG file name
    int page = 0;
    int x = 0, y = 0, width = 0, height = 0;  // texels; (0,0) is the page's bottom-left texel
    float pivotX = 0.5f, pivotY = 0.5f;
    float pixelsPerUnit = 100;
};

struct BakedPage {
    std::string file;  // next to the metadata file
    int width = 0, height = 0;
};

struct BakeResult {
    std::string atlas;
    std::vector<BakedPage> pages;
    std::vector<BakedSprite> sprites;  // sorted by name
};

// Bakes `srcDir` into `outDir` under `atlasName`, or under the folder's name
// when it is empty (a level's art folder, assets/levels/<level>/art/, is baked
// under the level's name). Every fault found is one line of `error` naming the
// file. Outputs are written whole or not at all: on failure the previous bake
// stays as it was.
bool BakeAtlas(const std::filesystem::path& srcDir, const std::filesystem::path& outDir, BakeResult& result,
               std::string& error, const std::string& atlasName = {});

// The metadata document of a bake (what BakeAtlas writes as <atlas>.json).
std::string MetadataJson(const BakeResult& result);

}  // namespace atlasbake
