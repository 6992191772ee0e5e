/*
 * Builds sprites as clipped rectangles of a texture and derives their world-unit bounds and uv
 * range from the rectangle, pivot and scale. It also registers the loader for sprite assets during
 * static initialisation: PNG names become whole-texture sprites, and other names go to a single
 * process-wide resolver that a mutex guards.
 */
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace eng {

namespace {

struct ResolverSlot {
    std::mutex mutex;
    Sprite::NamedResolver fn;
};
// A function-local static is built on first use, so another source file's static initialiser can
// install a resolver before this file's own statics have run.
ResolverSlot& resolver() {
    static ResolverSlot s;
    return s;
}

bool EndsWithPng(const std::string& name) {
    if (name.size() < 4) return false;
    // The case is ignored, so "A.PNG" counts too. The lambda takes unsigned char because
    // std::tolower is undefined for negative values.
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png";
}

}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> tex, Rect rectPx, Vec2 pivot01, float pixelsPerUnit) {
    if (!tex) throw std::invalid_argument("Sprite::Create: no texture");
    // Written as a negated comparison so that NaN is rejected as well.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit))
        throw std::invalid_argument("Sprite::Create: pixels per unit must be > 0");
    // Clip to the texture so the uv range never leaves it.
    const float x0 = std::clamp(rectPx.x, 0.f, float(tex->width()));
    const float y0 = std::clamp(rectPx.y, 0.f, float(tex->height()));
    // The far edge is clamped on its own, so clipping shrinks the rectangle: x -10 with width 50
    // on a 100-texel texture gives x0 0, x1 40 and width 40.
    const float x1 = std::clamp(rectPx.x + rectPx.width, 0.f, float(tex->width()));
    const float y1 = std::clamp(rectPx.y + rectPx.height, 0.f, float(tex->height()));
    if (!(x1 > x0) || !(y1 > y0)) throw std::invalid_argument("Sprite::Create: the rectangle is empty inside the texture");
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(tex);
    s->rect_ = {x0, y0, x1 - x0, y1 - y0};
    // The pivot is relative to the clipped size: 0.5 of the width 40 above is 20 texels.
    s->pivot_ = {pivot01.x * s->rect_.width, pivot01.y * s->rect_.height};
    s->ppu_ = pixelsPerUnit;
    return s;
}

Bounds Sprite::bounds() const {
    const Vec3 extents{rect_.width / ppu_ / 2, rect_.height / ppu_ / 2, 0};
    // A 200 x 100 rectangle at 100 texels per unit with its pivot at the bottom-left has extents
    // (1, 0.5) and centre (1, 0.5).
    const Vec3 center{(rect_.width / 2 - pivot_.x) / ppu_, (rect_.height / 2 - pivot_.y) / ppu_, 0};
    return {center, extents};
}

Bounds Sprite::WorldBounds(const Mat4& m) const {
    const Bounds local = bounds();
    const Vec3 mn = local.min(), mx = local.max();
    // Starts as a zero-size box on one corner, so the origin is not pulled in. The other three
    // corners are needed because a rotation can make any of them the outermost.
    Bounds out{m.MultiplyPoint(mn), {}};
    out.Encapsulate(m.MultiplyPoint({mx.x, mn.y, 0}));
    out.Encapsulate(m.MultiplyPoint({mx.x, mx.y, 0}));
    out.Encapsulate(m.MultiplyPoint({mn.x, mx.y, 0}));
    return out;
}

Vec4 Sprite::uv() const {
    const float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.width) / w, (rect_.y + rect_.height) / h};
}

void Sprite::SetNamedResolver(NamedResolver fn) {
    auto& r = resolver();
    std::lock_guard lock(r.mutex);
    r.fn = std::move(fn);
}

Sprite::NamedResolver Sprite::namedResolver() {
    auto& r = resolver();
    std::lock_guard lock(r.mutex);
    return r.fn;
}

namespace {
const bool kSpriteRegistered = [] {
    Assets::RegisterLoader(Sprite::kAssetClass, [](const std::string& name, std::string& error) -> std::shared_ptr<Asset> {
        if (EndsWithPng(name)) {
            auto tex = Assets::Load<Texture2D>(name, error);
            if (!tex) return nullptr;
            return Sprite::Create(tex, {0, 0, float(tex->width()), float(tex->height())});
        }
        // The resolver is copied under the lock and called after its release, so it may load
        // further assets or replace the resolver without blocking on this mutex.
        Sprite::NamedResolver fn;
        {
            auto& r = resolver();
            std::lock_guard lock(r.mutex);
            fn = r.fn;
        }
        if (!fn) {
            error = "sprite '" + name + "' is not a PNG path and no sprite atlas is loaded";
            return nullptr;
        }
        std::string err;
        auto s = fn(name, err);
        // The resolver's own message wins; the general one is used only when it gave none.
        if (!s) error = err.empty() ? "no sprite atlas has a sprite named '" + name + "'" : err;
        return s;
    });
    return true;
}();
}  // namespace

}  // namespace eng
