/*
 * Turns a folder of SVG files into PNG pages plus a JSON document that says where each sprite
 * lies. BakeAtlas runs in stages: list the sources, read the settings, check names, rasterise,
 * pack, compose the pages in memory, then write. Faults in the folder's contents are gathered in
 * one list, and packing and writing go ahead just when that list is empty. Sources, cells and
 * placements share one index, so their order must not change between packing and composing. Pixel
 * work counts rows from the top; the flip to a bottom-left origin happens once, when a sprite's
 * rectangle is recorded.
 */
#include "tools/atlasbake/AtlasBaker.h"

#include "tools/atlasbake/AtlasPacker.h"
#include "tools/atlasbake/SvgCheck.h"

#include "engine/core/TextFile.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

namespace atlasbake {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr const char* kSettingsFile = "atlas.json";
constexpr int kFormatVersion = 1;
// 16 * 1048576 = 16777216 bytes. The bound also keeps a source's length within the int that SDL's
// memory stream takes.
constexpr std::size_t kMaxSourceBytes = 16u << 20;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// An RGBA image, rows from the top, 4 bytes per texel in R, G, B, A order.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> px;
    // The cast comes before the multiplication, so the whole offset is computed as size_t. In an
    // image 8 wide, texel (3, 2) starts at byte (2 * 8 + 3) * 4 = 76.
    uint8_t* at(int x, int y) { return px.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const uint8_t* at(int x, int y) const { return px.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

bool ReadFile(const fs::path& p, std::string& out) { return eng::ReadTextFile(p.string(), out) == eng::TextFileStatus::Ok; }

std::string Lower(std::string s) {
    // tolower is undefined for negative values other than EOF, hence the step through unsigned
    // char for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Sprite and atlas names both pass through here, because both end up in file names or metadata
// keys. Refusing '.' and path separators keeps an atlas name a plain file name inside the output
// folder.
bool ValidSpriteName(const std::string& n) {
    if (n.empty()) return false;
    for (char c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// Draws the SVG text at the given size and copies the result into `out` as tightly packed rows.
// The stream reads straight from `svg`, so the text has to stay alive until the image is loaded.
bool Rasterise(const std::string& svg, int width, int height, Image& out, std::string& error) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (!rw) {
        error = SDL_GetError();
        return false;
    }
    SurfacePtr raw(IMG_LoadSizedSVG_RW(rw, width, height));
    // The loader leaves the stream open, so it is closed here before the result is looked at, on
    // success and failure alike.
    SDL_RWclose(rw);
    if (!raw) {
        error = std::string("the rasteriser refused it: ") + IMG_GetError();
        return false;
    }
    // RGBA32 means R, G, B, A in memory order on either endianness, which is the layout Image
    // promises and DrawsAnything relies on to find alpha.
    SurfacePtr s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    // The size is taken from the surface that was really drawn, not from the request; BakeAtlas
    // later copies it into the sprite's metadata.
    out.width = s->w;
    out.height = s->h;
    out.px.resize(static_cast<std::size_t>(s->w) * s->h * 4);
    if (SDL_LockSurface(s.get()) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Copied row by row because a surface's pitch may be larger than width * 4, while Image has no
    // gap between rows.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.at(0, y), static_cast<const uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                    static_cast<std::size_t>(s->w) * 4);
    SDL_UnlockSurface(s.get());
    return true;
}

bool DrawsAnything(const Image& img) {
    // Alpha is the fourth byte of a texel, so the scan starts at 3 and steps by 4. One texel that
    // is not fully transparent is enough.
    for (std::size_t i = 3; i < img.px.size(); i += 4)
        if (img.px[i] != 0) return true;
    return false;
}

// Copies `src` to (x, y) of `page` and repeats its border texels `extrude`
// times outward, so bilinear filtering at the sprite's edge reads the
// sprite's own colours, never a neighbour's.
void Blit(Image& page, const Image& src, int x, int y, int extrude) {
    // The caller must leave `extrude` texels free on each side of the target area, as nothing here
    // checks the page's bounds.
    for (int row = 0; row < src.height; ++row)
        std::memcpy(page.at(x, y + row), src.at(0, row), static_cast<std::size_t>(src.width) * 4);
    for (int e = 1; e <= extrude; ++e) {
        std::memcpy(page.at(x, y - e), src.at(0, 0), static_cast<std::size_t>(src.width) * 4);
        std::memcpy(page.at(x, y + src.height - 1 + e), src.at(0, src.height - 1), static_cast<std::size_t>(src.width) * 4);
    }
    // Runs after the top and bottom rows were repeated and covers those rows too, so the corners
    // get filled from the already extruded texels. For a sprite 10 wide at x = 2 with extrude 2,
    // the left copies land in columns 1 and 0, the right ones in 12 and 13.
    for (int row = y - extrude; row < y + src.height + extrude; ++row)
        for (int e = 1; e <= extrude; ++e) {
            std::memcpy(page.at(x - e, row), page.at(x, row), 4);
            std::memcpy(page.at(x + src.width - 1 + e, row), page.at(x + src.width - 1, row), 4);
        }
}

bool WritePng(const Image& img, const fs::path& path, std::string& error) {
    // The surface borrows the image's memory instead of copying it, so it must not outlive `img`.
    // The const_cast is there because SDL takes a non-const pointer; saving just reads the texels.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(img.px.data()), img.width, img.height, 32,
                                                     img.width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    if (IMG_SavePNG(s.get(), path.string().c_str()) != 0) {
        error = std::string("cannot write ") + path.string() + ": " + IMG_GetError();
        return false;
    }
    return true;
}

bool WriteText(const fs::path& path, const std::string& text, std::string& error) {
    // Binary mode keeps "\n" as one byte on each platform, so the same bake gives the same file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, since a full disk may show up just when the buffered text is
    // flushed.
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

bool ReadFloat(const json& v, const std::string& where, float& out, std::string& error) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
        error = where + ": expected a number, found " + v.dump();
        return false;
    }
    out = v.get<float>();
    return true;
}

bool ReadInt(const json& v, const std::string& where, int lo, int hi, int& out, std::string& error) {
    // The range is tested on the 64-bit value, before it is narrowed to int. A number written as
    // 2.0 is stored as floating point and is refused, even though its value is whole.
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi) {
        error = where + ": expected a whole number in " + std::to_string(lo) + ".." + std::to_string(hi) + ", found " +
                v.dump();
        return false;
    }
    out = v.get<int>();
    return true;
}

bool ReadPositive(const json& v, const std::string& where, float& out, std::string& error) {
    // `out` is already overwritten when the sign test below fails, so a caller must stop using it
    // on false.
    if (!ReadFloat(v, where, out, error)) return false;
    if (out <= 0) {
        error = where + ": must be greater than 0, found " + v.dump();
        return false;
    }
    return true;
}

}  // namespace

// Starts from the defaults and overwrites just the keys present, stopping at the first fault. On
// failure `out` may hold part of the document. Unknown keys are errors, so a misspelt setting is
// reported instead of silently leaving the default in force.
bool ParseAtlasSettings(const std::string& text, const std::string& file, AtlasSettings& out, std::string& error) {
    out = {};
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::exception& e) {
        error = file + ": invalid JSON: " + eng::JsonErrorMessage(e);
        return false;
    }
    if (!doc.is_object()) {
        error = file + ": expected a JSON object at the top level";
        return false;
    }
    for (const auto& [key, v] : doc.items()) {
        const std::string where = file + ": '" + key + "'";
        bool ok = true;
        if (key == "pixelsPerUnit") ok = ReadPositive(v, where, out.pixelsPerUnit, error);
        else if (key == "scale") ok = ReadPositive(v, where, out.scale, error);
        else if (key == "padding") ok = ReadInt(v, where, 0, 64, out.padding, error);
        else if (key == "extrude") ok = ReadInt(v, where, 0, 16, out.extrude, error);
        else if (key == "maxPageSize") {
            ok = ReadInt(v, where, 16, 2048, out.maxPageSize, error);
            // A power of two shares no bit with the number below it: 2048 & 2047 is 0, while 1000
            // & 999 is 992 and is refused.
            if (ok && (out.maxPageSize & (out.maxPageSize - 1)) != 0) {
                error = where + ": must be a power of two, found " + v.dump();
                ok = false;
            }
        } else if (key == "sprites") {
            if (!v.is_object()) {
                error = where + ": expected an object of sprite name -> settings";
                return false;
            }
            for (const auto& [name, sv] : v.items()) {
                const std::string sw = file + ": sprite '" + name + "'";
                if (!sv.is_object()) {
                    error = sw + ": expected an object";
                    return false;
                }
                // The fields are optionals, so an override left out stays unset and BakeAtlas
                // falls back to the atlas-wide value, or to the centre for the pivot.
                SpriteSettings s;
                for (const auto& [sk, f] : sv.items()) {
                    const std::string fw = sw + ": '" + sk + "'";
                    if (sk == "pivot") {
                        float px = 0, py = 0;
                        // The array and size tests come first so that f[0] and f[1] exist when
                        // read. The message below replaces the one from ReadFloat, since the whole
                        // pair is what the reader has to correct.
                        if (!f.is_array() || f.size() != 2 || !ReadFloat(f[0], fw, px, error) ||
                            !ReadFloat(f[1], fw, py, error)) {
                            error = fw + ": expected [x, y] (0..1 of the sprite from its bottom-left), found " + f.dump();
                            return false;
                        }
                        s.pivotX = px;
                        s.pivotY = py;
                    } else if (sk == "pixelsPerUnit") {
                        float p = 0;
                        if (!ReadPositive(f, fw, p, error)) return false;
                        s.pixelsPerUnit = p;
                    } else if (sk == "scale") {
                        float p = 0;
                        if (!ReadPositive(f, fw, p, error)) return false;
                        s.scale = p;
                    } else {
                        error = sw + ": unknown key '" + sk + "' (pivot, pixelsPerUnit, scale)";
                        return false;
                    }
                }
                out.sprites[name] = s;
            }
        } else {
            error = file + ": unknown key '" + key + "' (pixelsPerUnit, scale, padding, extrude, maxPageSize, sprites)";
            return false;
        }
        // Collects the result of the plain keys above; the "sprites" branch returns by itself on a
        // fault.
        if (!ok) return false;
    }
    return true;
}

// The double whose shortest text is the float's (0.03f is written 0.03, not
// 0.029999999329447746).
double Shortest(float v) {
    char buf[32];
    // to_chars writes the shortest digits that read back as the same float, and from_chars turns
    // them into the nearest double. The end pointer bounds the text, as no terminator is written.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

std::string MetadataJson(const BakeResult& r) {
    // One page or sprite per line: readable, and diffs of a rebake stay small.
    std::string out = "{\n  \"format\": " + std::to_string(kFormatVersion) + ",\n  \"atlas\": " + json(r.atlas).dump() +
                      ",\n  \"pages\": [";
    for (std::size_t i = 0; i < r.pages.size(); ++i) {
        const BakedPage& p = r.pages[i];
        json j = {{"file", p.file}, {"size", {p.width, p.height}}};
        out += (i ? ",\n    " : "\n    ") + j.dump();
    }
    out += "\n  ],\n  \"sprites\": [";
    for (std::size_t i = 0; i < r.sprites.size(); ++i) {
        const BakedSprite& s = r.sprites[i];
        // The library keeps object keys sorted, so they come out alphabetically ("name", "page",
        // "pivot", ...) and not in the order listed here. The number lists become arrays.
        json j = {{"name", s.name},
                  {"source", s.source},
                  {"page", s.page},
                  {"rect", {s.x, s.y, s.width, s.height}},
                  {"pivot", {Shortest(s.pivotX), Shortest(s.pivotY)}},
                  {"pixelsPerUnit", Shortest(s.pixelsPerUnit)}};
        out += (i ? ",\n    " : "\n    ") + j.dump();
    }
    out += "\n  ]\n}\n";
    return out;
}

bool BakeAtlas(const fs::path& srcDir, const fs::path& outDir, BakeResult& result, std::string& error,
               const std::string& atlasName) {
    result = {};
    // Has to start empty: the joined fault list is appended to it further down.
    error.clear();
    std::error_code ec;
    if (!fs::is_directory(srcDir, ec)) {
        error = srcDir.string() + ": not a folder";
        return false;
    }
    // A path with a trailing slash has an empty last component: for "assets/art/ui/" the name "ui"
    // comes from the parent path.
    const std::string folderName = srcDir.filename().empty() ? srcDir.parent_path().filename().string()
                                                             : srcDir.filename().string();
    const std::string atlas = atlasName.empty() ? folderName : atlasName;
    if (!ValidSpriteName(atlas)) {
        error = srcDir.string() + ": atlas names use letters, digits, '_' and '-' only ('" + atlas + "')";
        return false;
    }
    result.atlas = atlas;
    std::vector<std::string> errors;
    // Records a fault and lets the bake go on, so one run can report several broken files.
    auto fail = [&](const fs::path& file, const std::string& msg) { errors.push_back(file.string() + ": " + msg); };

    // Sources, in name order so the bake does not depend on the folder's listing order.
    AtlasSettings settings;
    std::vector<fs::path> svgs;
    // If the folder cannot be opened, the iterator equals the end and the loop is skipped; the
    // `ec` test after the loop then reports it.
    for (const auto& entry : fs::directory_iterator(srcDir, ec)) {
        const fs::path& p = entry.path();
        const std::string fname = p.filename().string();
        if (!fname.empty() && fname[0] == '.') continue;  // editor and system files
        if (fname == kSettingsFile) continue;
        if (entry.is_directory()) fail(p, "sub-folders are not baked (one folder per atlas)");
        else if (Lower(p.extension().string()) == ".svg") svgs.push_back(p);
        else fail(p, "not an SVG source (only .svg files and atlas.json belong in an art folder)");
    }
    if (ec) {
        error = srcDir.string() + ": cannot list the folder: " + ec.message();
        return false;
    }
    std::sort(svgs.begin(), svgs.end());
    // Stays quiet when another fault was found, so a folder holding just a stray PNG gets one
    // message about that file and not a second about missing sprites.
    if (svgs.empty() && errors.empty()) fail(srcDir, "no SVG sprites in the folder");

    const fs::path settingsPath = srcDir / kSettingsFile;
    if (fs::exists(settingsPath, ec)) {
        std::string text, err;
        if (!ReadFile(settingsPath, text)) fail(settingsPath, "cannot be read");
        else if (!ParseAtlasSettings(text, settingsPath.string(), settings, err)) errors.push_back(err);
    }

    // Names must be unique, also ignoring case, so a bake on a case-insensitive
    // file system means the same thing.
    std::map<std::string, fs::path> byLowerName;
    std::set<std::string> names;
    for (const fs::path& p : svgs) {
        const std::string name = p.stem().string();
        if (!ValidSpriteName(name)) {
            fail(p, "sprite names use letters, digits, '_' and '-' only");
            continue;
        }
        // emplace keeps the first entry, so with Star.svg and star.svg the one later in sorted
        // order is reported and the message names the earlier one.
        auto [it, inserted] = byLowerName.emplace(Lower(name), p);
        if (!inserted) {
            fail(p, "duplicate sprite name '" + name + "' (also " + it->second.filename().string() + ")");
            continue;
        }
        names.insert(name);
    }
    for (const auto& [name, s] : settings.sprites)
        if (!names.count(name)) fail(settingsPath, "sprite '" + name + "' has settings but no " + name + ".svg");

    // Rasterise.
    struct Source {
        BakedSprite sprite;
        Image image;
    };
    std::vector<Source> sources;
    std::set<std::string> seen;
    for (const fs::path& p : svgs) {
        const std::string name = p.stem().string();
        // Skips files whose names were refused above. `seen` covers a.svg beside a.SVG: both have
        // the stem "a", which is in `names`, so the lookup alone would let the duplicate through.
        if (!names.count(name) || !seen.insert(name).second) continue;
        std::string text, err;
        if (!ReadFile(p, text)) {
            fail(p, "cannot be read");
            continue;
        }
        if (text.size() > kMaxSourceBytes) {
            fail(p, "larger than 16 MB (is it really a hand-drawn sprite?)");
            continue;
        }
        SvgInfo info;
        // Besides accepting the text, this fills in the SVG's own size, which the scale is applied
        // to below.
        if (!CheckSvg(text, info, err)) {
            fail(p, err);
            continue;
        }
        Source src;
        src.sprite.name = name;
        src.sprite.source = p.filename().string();
        src.sprite.pixelsPerUnit = settings.pixelsPerUnit;
        // A sprite's own scale replaces the atlas-wide one; the two are not multiplied.
        float scale = settings.scale;
        if (auto it = settings.sprites.find(name); it != settings.sprites.end()) {
            const SpriteSettings& o = it->second;
            if (o.pivotX) src.sprite.pivotX = *o.pivotX;
            if (o.pivotY) src.sprite.pivotY = *o.pivotY;
            if (o.pixelsPerUnit) src.sprite.pixelsPerUnit = *o.pixelsPerUnit;
            if (o.scale) scale = *o.scale;
        }
        // Halves round away from zero: an SVG 33 wide at scale 1.5 is 49.5 and becomes 50 texels.
        // One that rounds to 0 is refused below.
        const float w = std::round(info.width * scale), h = std::round(info.height * scale);
        if (w < 1 || h < 1 || w > static_cast<float>(settings.maxPageSize) || h > static_cast<float>(settings.maxPageSize)) {
            fail(p, "size " + std::to_string(static_cast<int>(w)) + "x" + std::to_string(static_cast<int>(h)) +
                        " texels is outside 1.." + std::to_string(settings.maxPageSize));
            continue;
        }
        if (!Rasterise(text, static_cast<int>(w), static_cast<int>(h), src.image, err)) {
            fail(p, err);
            continue;
        }
        if (!DrawsAnything(src.image)) {
            fail(p, "draws nothing (every texel is transparent)");
            continue;
        }
        src.sprite.width = src.image.width;
        src.sprite.height = src.image.height;
        sources.push_back(std::move(src));
    }

    // Pack cells of sprite + extrusion + padding.
    const int border = settings.extrude;
    std::vector<PackSize> cells;
    // The border counts on both sides but the padding once, to the right and below. With extrude 2
    // and padding 4 a sprite 100 wide needs a cell of 108: 2 extruded, 100 drawn, 2 extruded, 4
    // empty.
    for (const Source& s : sources)
        cells.push_back({s.sprite.width + 2 * border + settings.padding, s.sprite.height + 2 * border + settings.padding});
    PackResult packed;
    // Packing waits until here because a source that failed has no cell, and a layout without it
    // would be of no use.
    if (errors.empty()) {
        std::string err;
        // A sprite can pass the earlier size test and still fail here: 2044 wide with extrude 2
        // and padding 4 makes a cell of 2052, over a 2048 page. The widest that fits is 2040.
        if (!PackRects(cells, settings.maxPageSize, packed, err)) {
            // Only a sprite too large with its border can fail here; name it.
            for (std::size_t i = 0; i < cells.size(); ++i)
                if (cells[i].width > settings.maxPageSize || cells[i].height > settings.maxPageSize)
                    fail(srcDir / sources[i].sprite.source,
                         "with padding and extrusion it does not fit a " + std::to_string(settings.maxPageSize) + " page");
            if (errors.empty()) fail(srcDir, err);
        }
    }
    if (!errors.empty()) {
        for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
        return false;
    }

    // Compose the pages.
    std::vector<Image> pages(packed.pages.size());
    for (std::size_t i = 0; i < pages.size(); ++i) {
        pages[i].width = packed.pages[i].width;
        pages[i].height = packed.pages[i].height;
        // Zero bytes are transparent texels, so padding and unused space need no further drawing.
        pages[i].px.assign(static_cast<std::size_t>(pages[i].width) * pages[i].height * 4, 0);
        result.pages.push_back({atlas + "_" + std::to_string(i) + ".png", pages[i].width, pages[i].height});
    }
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const PackPlacement& at = packed.placements[i];
        Image& page = pages[static_cast<std::size_t>(at.page)];
        // Placement i belongs to source i, as the cells were built in that order. The sorting of
        // the result has to wait until after this loop.
        BakedSprite s = sources[i].sprite;
        const int top = at.y + border;
        Blit(page, sources[i].image, at.x + border, top, border);
        s.page = at.page;
        s.x = at.x + border;
        // For a page 256 high, a cell at y = 0, border 2 and a sprite 50 high, this gives 256 - (2
        // + 50) = 204, the sprite's lowest row counted from the bottom.
        s.y = page.height - (top + s.height);  // to the engine's bottom-left texel origin
        result.sprites.push_back(std::move(s));
    }
    // The order of file names is not quite the order of sprite names: "a-b.svg" sorts before
    // "a.svg" because '-' precedes '.', yet "a" sorts before "a-b".
    std::sort(result.sprites.begin(), result.sprites.end(),
              [](const BakedSprite& a, const BakedSprite& b) { return a.name < b.name; });

    // Write: pages first, the metadata last (the build tracks the metadata),
    // each through a temporary file so a failed bake leaves the old outputs.
    fs::create_directories(outDir, ec);
    if (ec) {
        error = outDir.string() + ": cannot create the folder: " + ec.message();
        return false;
    }
    std::vector<std::pair<fs::path, fs::path>> written;  // temporary -> final
    // Removes the temporaries still there; one already renamed is no longer found under its old
    // name. It reuses `ec`, so a message built from `ec` has to be composed before the call.
    auto abandon = [&]() {
        for (const auto& [tmp, final] : written) fs::remove(tmp, ec);
        return false;
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        fs::path final = outDir / result.pages[i].file;
        fs::path tmp = final;
        // The suffix is appended to the full name (ui_0.png.tmp) in the same folder, which keeps
        // the later rename within one directory.
        tmp += ".tmp";
        // Noted before the write starts, so that a partly written file is cleaned up as well.
        written.emplace_back(tmp, final);
        if (!WritePng(pages[i], tmp, error)) return abandon();
    }
    {
        fs::path final = outDir / (atlas + ".json");
        fs::path tmp = final;
        tmp += ".tmp";
        written.emplace_back(tmp, final);
        if (!WriteText(tmp, MetadataJson(result), error)) return abandon();
    }
    // Renaming begins once each page and the metadata have been written in full, and follows the
    // order of `written`, which puts the metadata last.
    for (const auto& [tmp, final] : written) {
        fs::rename(tmp, final, ec);
        if (ec) {
            error = final.string() + ": cannot replace: " + ec.message();
            return abandon();
        }
    }
    // Pages of an earlier, larger bake of this atlas.
    std::vector<fs::path> stale;
    const std::string prefix = atlas + "_";
    for (const auto& entry : fs::directory_iterator(outDir, ec)) {
        const std::string f = entry.path().filename().string();
        // Requires at least one character between the prefix and the four of ".png", so the substr
        // below cannot run past the name.
        if (f.size() <= prefix.size() + 4 || f.compare(0, prefix.size(), prefix) != 0 || entry.path().extension() != ".png")
            continue;
        const std::string digits = f.substr(prefix.size(), f.size() - prefix.size() - 4);
        // Digits alone mark a page of this atlas: for "ui", the file ui_icons_0.png leaves
        // "icons_0" and is passed over. The limit of six digits keeps stoul within range.
        if (digits.empty() || digits.size() > 6 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Pages count from 0, so after a bake of two pages ui_1.png stays and ui_2.png goes.
        if (std::stoul(digits) >= pages.size()) stale.push_back(entry.path());
    }
    // Deleted after the listing is done, so the folder does not change under the iterator. A page
    // that cannot be removed does not fail the bake, whose own outputs are already in place.
    for (const fs::path& p : stale) fs::remove(p, ec);
    return true;
}

}  // namespace atlasbake
