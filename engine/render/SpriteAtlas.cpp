/*
 * Reads baked atlas metadata (JSON) into page textures and named sprites, and resolves
 * "atlas/sprite" names to them. Parse loads the pages first, because each sprite's page index and
 * rectangle are checked against them, and the first problem it reports rejects the whole document.
 * LoadFromAssets feeds it the metadata text and a page loader, while Resolve loads an atlas
 * through Assets and looks the sprite up in it. A static initialiser at the end registers the
 * atlas loader and installs Resolve as the named resolver of Sprite, which connects the two
 * modules.
 */
#include "engine/render/SpriteAtlas.h"

#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/TextFile.h"

namespace eng {

namespace {

using Json = nlohmann::json;

// Parse accepts this value alone and converts nothing, so raising it means every atlas must be
// baked again.
constexpr int kFormatVersion = 1;

// Leaving out '/' lets Resolve split a full name without doubt, and leaving out '.' means an atlas
// sprite's name can never end in ".png" and be taken for a PNG path by the sprite loader.
bool ValidName(std::string_view n) {
    if (n.empty()) return false;
    for (char c : n) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

// A number written as 3.0 is a float to the JSON library and fails this test, even though its
// value is whole.
bool IsInt(const Json& j) { return j.is_number_integer(); }
bool IsFiniteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(const std::string& file, const std::string& text, const PageLoader& loadPage,
                                                std::string& error) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const std::exception& e) {
        error = file + ": invalid JSON: " + JsonErrorMessage(e);
        return nullptr;
    }
    // Returns a plain nullptr, so `return fail(...)` sets the error and yields the empty
    // shared_ptr in one step.
    auto fail = [&](const std::string& where, const std::string& what) {
        error = file + ": " + where + ": " + what;
        return nullptr;
    };
    if (!doc.is_object()) return fail("top level", "expected an object");
    // Here and below, contains comes before the lookup: operator[] on a missing key would insert a
    // null into `doc`, and on a const object it is undefined.
    if (!doc.contains("format") || doc["format"] != kFormatVersion)
        return fail("'format'", "expected " + std::to_string(kFormatVersion) + " (rebake the atlas), found " +
                                    (doc.contains("format") ? doc["format"].dump() : std::string("nothing")));
    if (!doc.contains("atlas") || !doc["atlas"].is_string() || !ValidName(doc["atlas"].get_ref<const std::string&>()))
        return fail("'atlas'", "expected the atlas name (letters, digits, '_', '-')");
    if (!doc.contains("pages") || !doc["pages"].is_array() || doc["pages"].empty())
        return fail("'pages'", "expected a non-empty array of pages");
    if (!doc.contains("sprites") || !doc["sprites"].is_array()) return fail("'sprites'", "expected an array of sprites");

    auto atlas = std::make_shared<SpriteAtlas>();
    atlas->name_ = doc["atlas"].get<std::string>();

    const Json& pages = doc["pages"];
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const std::string where = "pages[" + std::to_string(i) + "]";
        const Json& p = pages[i];
        if (!p.is_object() || !p.contains("file") || !p["file"].is_string())
            return fail(where, "expected {\"file\": name, \"size\": [w, h]}");
        const std::string pageFile = p["file"].get<std::string>();
        // A page is a plain file next to the metadata, so the document cannot
        // point the loader anywhere else.
        const std::filesystem::path pf(pageFile);
        // has_parent_path turns down names such as "sub/p.png" and "../p.png"; "." and ".." have
        // no parent path, so they are compared by name.
        if (pageFile.empty() || pf.has_parent_path() || pf.is_absolute() || pageFile == "." || pageFile == "..")
            return fail(where + ": 'file'", "'" + pageFile + "' is not a plain file name next to the metadata");
        std::string err;
        auto tex = loadPage(pageFile, err);
        if (!tex) return fail(where, err.empty() ? "page '" + pageFile + "' does not load" : err);
        // The size is optional. When given it must match the loaded texture, since rectangles
        // baked for another version of the page would cut out the wrong texels.
        if (p.contains("size")) {
            const Json& s = p["size"];
            if (!s.is_array() || s.size() != 2 || !IsInt(s[0]) || !IsInt(s[1]))
                return fail(where + ": 'size'", "expected [width, height]");
            if (s[0].get<int64_t>() != tex->width() || s[1].get<int64_t>() != tex->height())
                return fail(where, "'" + pageFile + "' is " + std::to_string(tex->width()) + "x" +
                                       std::to_string(tex->height()) + ", the metadata says " + s.dump() +
                                       " (a stale bake?)");
        }
        // Each page is either appended here or ends the parse, so an index into pages_ equals the
        // index in the document, which the sprites' 'page' refers to.
        atlas->pages_.push_back(std::move(tex));
    }

    const Json& sprites = doc["sprites"];
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        std::string where = "sprites[" + std::to_string(i) + "]";
        const Json& s = sprites[i];
        if (!s.is_object()) return fail(where, "expected an object");
        if (!s.contains("name") || !s["name"].is_string() || !ValidName(s["name"].get_ref<const std::string&>()))
            return fail(where + ": 'name'", "expected a sprite name (letters, digits, '_', '-')");
        const std::string name = s["name"].get<std::string>();
        where += " ('" + name + "')";
        // Checked here because emplace below would quietly keep the first sprite and drop the
        // second.
        if (atlas->sprites_.count(name)) return fail(where, "duplicate sprite name '" + name + "'");

        // The type test runs before the value is read, and the value is read as signed so that a
        // negative index is seen as one. With two pages, only 0 and 1 pass.
        if (!s.contains("page") || !IsInt(s["page"]) || s["page"].get<int64_t>() < 0 ||
            s["page"].get<int64_t>() >= static_cast<int64_t>(atlas->pages_.size()))
            return fail(where + ": 'page'", "expected a page index below " + std::to_string(atlas->pages_.size()));
        const auto& tex = atlas->pages_[s["page"].get<std::size_t>()];

        if (!s.contains("rect") || !s["rect"].is_array() || s["rect"].size() != 4)
            return fail(where + ": 'rect'", "expected [x, y, width, height] in texels");
        int64_t r[4];
        for (int k = 0; k < 4; ++k) {
            if (!IsInt(s["rect"][k])) return fail(where + ": 'rect'", "expected whole texels, found " + s["rect"].dump());
            r[k] = s["rect"][k].get<int64_t>();
        }
        // Touching the edge is allowed: on a 128-texel page, x 64 with width 64 passes and x 65
        // does not. A rectangle that sticks out is refused here, because Sprite::Create would clip
        // it, changing the sprite's size and moving its pivot.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + r[2] > tex->width() || r[1] + r[3] > tex->height())
            return fail(where + ": 'rect'", s["rect"].dump() + " is not inside its page (" + std::to_string(tex->width()) +
                                                "x" + std::to_string(tex->height()) + ")");

        // Without a 'pivot' the centre is used. A given pivot only has to be finite, so it may lie
        // outside 0..1 and thus outside the rectangle.
        Vec2 pivot{0.5f, 0.5f};
        if (s.contains("pivot")) {
            const Json& p = s["pivot"];
            if (!p.is_array() || p.size() != 2 || !IsFiniteNumber(p[0]) || !IsFiniteNumber(p[1]))
                return fail(where + ": 'pivot'", "expected [x, y] relative to the rectangle");
            pivot = {p[0].get<float>(), p[1].get<float>()};
        }
        float ppu = 100;
        if (s.contains("pixelsPerUnit")) {
            const Json& p = s["pixelsPerUnit"];
            if (!IsFiniteNumber(p) || p.get<double>() <= 0)
                return fail(where + ": 'pixelsPerUnit'", "expected a number greater than 0");
            ppu = p.get<float>();
        }
        // The sprite shares ownership of its page texture, so it keeps working after the atlas
        // itself is released.
        auto sprite = Sprite::Create(tex, Rect{float(r[0]), float(r[1]), float(r[2]), float(r[3])}, pivot, ppu);
        // This is the form Resolve takes, such as "ui/button_green". The first part comes from the
        // document's 'atlas' field, not from the name the atlas was loaded by.
        sprite->assetName = atlas->name_ + "/" + name;
        atlas->sprites_.emplace(name, std::move(sprite));
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFromAssets(const std::string& name, std::string& error) {
    // Checked before any path is built from the name, so a separator or ".." cannot get into the
    // metadata path.
    if (!ValidName(name)) {
        error = "'" + name + "' is not an atlas name (letters, digits, '_', '-')";
        return nullptr;
    }
    const std::string meta = MetadataName(name);
    const std::string path = Assets::PathOf(meta);
    std::string text;
    switch (ReadTextFile(path, text)) {
        case TextFileStatus::Ok: break;
        case TextFileStatus::NotFound:
            error = "atlas '" + name + "' not found (" + meta + " is not in the assets; is the art baked?)";
            return nullptr;
        case TextFileStatus::Unreadable: error = meta + ": cannot be read"; return nullptr;
    }
    // Pages are looked up in the metadata's own folder: metadata "a/b.json" with page "p.png"
    // loads "a/p.png". generic_string keeps '/' as the separator on every platform.
    const std::string folder = std::filesystem::path(meta).parent_path().generic_string();
    // The lambda captures `folder` by reference, which holds because Parse calls the loader only
    // before it returns.
    return Parse(meta, text,
                 [&](const std::string& page, std::string& err) { return Assets::Load<Texture2D>(folder + "/" + page, err); },
                 error);
}

std::shared_ptr<Sprite> SpriteAtlas::Find(std::string_view sprite) const {
    // The lookup takes the string_view directly, so the type of sprites_ has to keep allowing
    // lookups without a std::string key.
    auto it = sprites_.find(sprite);
    return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::spriteNames() const {
    std::vector<std::string> out;
    for (const auto& [n, s] : sprites_) out.push_back(n);
    return out;
}

std::shared_ptr<Sprite> SpriteAtlas::Resolve(const std::string& name, std::string& error) {
    const auto slash = name.find('/');
    // Both parts must be non-empty, so "/x" and "ui/" are refused. The split is at the first
    // slash: "a/b/c" asks atlas "a" for "b/c", which Parse never lets in as a sprite name, so it
    // ends as an unknown sprite.
    if (slash == std::string::npos || slash == 0 || slash + 1 == name.size()) {
        error = "sprite '" + name + "' is neither a PNG path nor an atlas sprite (write atlas/sprite, e.g. ui/button_green)";
        return nullptr;
    }
    const std::string atlasName = name.substr(0, slash);
    const std::string spriteName = name.substr(slash + 1);
    std::string err;
    auto atlas = Assets::Load<SpriteAtlas>(atlasName, err);
    if (!atlas) {
        // Puts the full sprite name before the atlas error, so the message shows which reference
        // caused the failed load.
        error = "sprite '" + name + "': " + err;
        return nullptr;
    }
    auto sprite = atlas->Find(spriteName);
    if (!sprite) error = "sprite '" + name + "': atlas '" + atlasName + "' has no sprite '" + spriteName + "'";
    return sprite;
}

void SpriteAtlas::InstallResolver() { Sprite::SetNamedResolver(&SpriteAtlas::Resolve); }

namespace {
// Runs during static initialisation, in no fixed order relative to Sprite's source file;
// installing the resolver works either way because its slot is created on first use.
const bool kSpriteAtlasRegistered = [] {
    Assets::RegisterLoader(SpriteAtlas::kAssetClass, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
        return SpriteAtlas::LoadFromAssets(name, error);
    });
    SpriteAtlas::InstallResolver();
    return true;
}();
}  // namespace

}  // namespace eng
