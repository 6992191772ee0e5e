/*
 * Builds the geometry for a sprite or a plain coloured rect, whole or partly filled. PopulateMesh
 * takes the visible rect from drawRect, joins it with the sprite's texture coordinates and the
 * colour in a Frame, then emits one quad or a radial fan. The helpers work in fractions of the
 * unit square, and Frame::At turns a fraction into a position and a texture coordinate together,
 * so the two stay in step.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"

namespace eng {

ENG_REFLECT(Image) {
    r.property("sprite", &Image::sprite, &Image::setSprite);
    r.field("type", &Image::imageType);
    r.field("fillMethod", &Image::fillMethod);
    r.field("fillOrigin", &Image::fillOrigin);
    r.field("fillClockwise", &Image::fillClockwise);
    r.property("fillAmount", &Image::fillAmount, &Image::setFillAmount);
    r.field("preserveAspect", &Image::preserveAspect);
    r.validator([](const Image& img, const auto& report) {
        // Radial360 can start at four sides, the other methods at two ends, so an origin of 2 or 3
        // passes only for Radial360.
        const int origins = img.fillMethod == Image::FillMethod::Radial360 ? 4 : 2;
        if (img.fillOrigin < 0 || img.fillOrigin >= origins)
            report("fillOrigin", "must be 0.." + std::to_string(origins - 1) + " for this fill method");
    });
}

namespace {

constexpr float kPi = 3.14159265358979f;

struct Frame {
    Rect rect;
    Vec4 uv;  // u0, v0, u1, v1
    Color color;
    // A point of the unit square (0..1 over the rect) as a vertex.
    UIVertex At(float u, float v) const {
        return {{rect.x + rect.width * u, rect.y + rect.height * v},
                {uv.x + (uv.z - uv.x) * u, uv.y + (uv.w - uv.y) * v},
                color};
    }
};

void AddBox(UIMesh& mesh, const Frame& f, float u0, float v0, float u1, float v1) {
    if (u1 <= u0 || v1 <= v0) return;
    mesh.AddQuad(f.At(u0, v0), f.At(u1, v0), f.At(u1, v1), f.At(u0, v1));
}

// Where the ray from the centre at `degrees` leaves the square [-1, 1]^2.
Vec2 SquareEdge(float degrees) {
    const float a = degrees * kPi / 180.f;
    const float dx = std::cos(a), dy = std::sin(a);
    // Dividing by the larger component puts it on the edge: 30 degrees, about (0.866, 0.5),
    // becomes (1, 0.577). The divisor is at least about 0.707, so it is never zero; the clamp
    // removes rounding overshoot.
    const float t = 1.f / std::max(std::abs(dx), std::abs(dy));
    return {std::clamp(dx * t, -1.f, 1.f), std::clamp(dy * t, -1.f, 1.f)};
}

float Wrap360(float d) {
    // fmod keeps the sign of its input, so -90 needs the extra turn below to become 270.
    d = std::fmod(d, 360.f);
    return d < 0 ? d + 360.f : d;
}

void AddRadial(UIMesh& mesh, const Frame& f, float amount, int origin, bool clockwise) {
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    // The field can be set from code to a value the validator has not seen; the clamp keeps the
    // table index in range.
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float sweep = 360.f * amount;
    const float dir = clockwise ? -1.f : 1.f;

    // The swept polygon: the start edge point, the square's corners passed on
    // the way, the end edge point; a fan around the centre.
    std::vector<Vec2> outline{SquareEdge(start)};
    std::array<std::pair<float, Vec2>, 4> corners{};
    const Vec2 cornerPoints[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const float cornerAngles[4] = {45, 135, 225, 315};
    // Each corner's distance from the start, measured along the sweep. Clockwise from the bottom
    // (-90), the corner at 225 gives (225 + 90) * -1 = -315, wrapped to 45, so bottom-left sorts
    // first.
    for (int i = 0; i < 4; ++i) corners[i] = {Wrap360((cornerAngles[i] - start) * dir), cornerPoints[i]};
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [along, p] : corners)
        if (along > 0 && along < sweep) outline.push_back(p);
    // At amount 0.25, clockwise from the bottom, the outline is bottom middle, bottom-left corner,
    // left middle: two triangles that cover one quadrant.
    outline.push_back(SquareEdge(start + dir * sweep));

    auto vertex = [&](Vec2 n) { return f.At((n.x + 1) / 2, (n.y + 1) / 2); };
    const uint32_t centre = mesh.AddVertex(vertex({0, 0}));
    std::vector<uint32_t> ids;
    for (Vec2 p : outline) ids.push_back(mesh.AddVertex(vertex(p)));
    for (std::size_t i = 0; i + 1 < ids.size(); ++i) {
        // Counter-clockwise triangles whichever way the sweep turns.
        if (clockwise) mesh.AddTriangle(centre, ids[i + 1], ids[i]);
        else mesh.AddTriangle(centre, ids[i], ids[i + 1]);
    }
}

}  // namespace

Image::Image() = default;
Image::~Image() = default;

// NaN is handled apart because std::clamp would let it through: comparisons with NaN are false.
void Image::setFillAmount(float f) { fillAmount_ = std::isnan(f) ? 0.f : std::clamp(f, 0.f, 1.f); }

Rect Image::drawRect() const {
    RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    const Sprite* s = activeSprite().get();
    // The height tests also protect the divisions below.
    if (!preserveAspect || !s || s->rect().height <= 0 || r.width <= 0 || r.height <= 0) return r;
    const float aspect = s->rect().width / s->rect().height;
    const Vec2 pivot = rt->pivot();
    // The rect is wider than the sprite's shape, so the height decides. A 200 x 100 rect with a
    // square sprite gets w = 100, and pivot.x 0.5 moves x right by 50.
    if (r.width / r.height > aspect) {
        const float w = r.height * aspect;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    } else {
        const float h = r.width / aspect;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    }
    return r;
}

void Image::PopulateMesh(UIMesh& mesh) const {
    if (!rectTransform()) return;
    const Sprite* s = activeSprite().get();
    Frame f{drawRect(), s ? s->uv() : Vec4{0, 0, 1, 1}, color()};
    if (f.rect.width <= 0 || f.rect.height <= 0) return;
    mesh.SetTexture(s ? s->texture() : nullptr);

    // A full fill takes the plain quad, so AddRadial is not given a full turn, where the start and
    // end points would coincide.
    if (imageType == Type::Simple || fillAmount_ >= 1) {
        AddBox(mesh, f, 0, 0, 1, 1);
        return;
    }
    if (fillAmount_ <= 0) return;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // The same fractions pick the texture coordinates: 0.3 from the right shows the
            // sprite's u range from 0.7 to 1.
            if (fillOrigin == 1) AddBox(mesh, f, 1 - fillAmount_, 0, 1, 1);
            else AddBox(mesh, f, 0, 0, fillAmount_, 1);
            break;
        case FillMethod::Vertical:
            if (fillOrigin == 1) AddBox(mesh, f, 0, 1 - fillAmount_, 1, 1);
            else AddBox(mesh, f, 0, 0, 1, fillAmount_);
            break;
        case FillMethod::Radial360: AddRadial(mesh, f, fillAmount_, fillOrigin, fillClockwise); break;
    }
}

}  // namespace eng
