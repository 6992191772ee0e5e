#include "game/mechanics/TextOnCurve.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/text/TextChanged.h"
#include "engine/text/TextLabel.h"
#include "engine/text/UIText.h"

namespace pp {

ENG_REFLECT(TextOnCurve) {
    r.field("text", &TextOnCurve::text);
    r.field("vertexCurve", &TextOnCurve::vertexCurve);
    r.field("yCurveScaling", &TextOnCurve::yCurveScaling).finite();
    r.field("isForceUpdatingMesh", &TextOnCurve::isForceUpdatingMesh);
    r.method("WarpText", &TextOnCurve::WarpText);
    r.validator([](const TextOnCurve& t, const auto& report) {
        const eng::Component* c = t.text.get();
        if (c) {
            if (!dynamic_cast<const eng::TextLabel*>(c) && !dynamic_cast<const eng::UIText*>(c))
                report("text", "must be a TextLabel or a UIText, found a " + c->type().name);
        } else if (t.attached() && !t.gameObject().GetComponent<eng::TextLabel>() &&
                   !t.gameObject().GetComponent<eng::UIText>()) {
            report("text", "not set and the object has no TextLabel or UIText to bend");
        }
    });
}

namespace {

// The calls the bend needs, on either kind of label.
struct LabelView {
    eng::TextLabel* world = nullptr;
    eng::UIText* ui = nullptr;

    explicit LabelView(eng::Component* c)
        : world(dynamic_cast<eng::TextLabel*>(c)), ui(world ? nullptr : dynamic_cast<eng::UIText*>(c)) {}
    explicit operator bool() const { return world || ui; }
    void ForceMeshUpdate() { world ? world->ForceMeshUpdate() : ui->ForceMeshUpdate(); }
    eng::TextInfo& textInfo() { return world ? world->textInfo() : ui->textInfo(); }
    eng::Bounds textBounds() { return world ? world->textBounds() : ui->textBounds(); }
    void UpdateVertexData() { world ? world->UpdateVertexData() : ui->UpdateVertexData(); }
};

// Clears the in-progress flag on every way out of WarpText.
struct BendScope {
    bool& flag;
    explicit BendScope(bool& f) : flag(f) { flag = true; }
    ~BendScope() { flag = false; }
};

}  // namespace

// The default arch: up from 0 with slope 1, flat at 1 in the middle, down to 0
// arriving with slope -1. (Arriving with +1 would turn the curve back up just
// before the end, and the last letter would lean back into its neighbour.)
TextOnCurve::TextOnCurve()
    : vertexCurve({{0.f, 0.f, 0.f, 1.f}, {0.5f, 1.f, 0.f, 0.f}, {1.f, 0.f, -1.f, 0.f}}) {}

TextOnCurve::~TextOnCurve() { Unsubscribe(); }

void TextOnCurve::Awake() {
    if (text) return;
    if (auto* l = GetComponent<eng::TextLabel>()) text = l;
    else if (auto* u = GetComponent<eng::UIText>()) text = u;
}

void TextOnCurve::OnEnable() {
    WarpText();
    if (subscription_ == 0)
        subscription_ = eng::TextChanged::Subscribe([this](eng::Object* obj) { ReactToTextChanged(obj); });
}

void TextOnCurve::OnDisable() {
    Unsubscribe();
    LabelView label(text.get());
    if (label) label.ForceMeshUpdate();  // the flat text returns
}

void TextOnCurve::Unsubscribe() {
    if (subscription_ == 0) return;
    eng::TextChanged::Unsubscribe(subscription_);
    subscription_ = 0;
}

void TextOnCurve::ReactToTextChanged(eng::Object* obj) {
    if (obj && obj == static_cast<eng::Object*>(text.get()) && !isForceUpdatingMesh) WarpText();
}

void TextOnCurve::WarpText() {
    LabelView label(text.get());
    if (!label) return;
    BendScope scope(isForceUpdatingMesh);

    // The engine's curve already holds its end values outside the keys.
    label.ForceMeshUpdate();
    eng::TextInfo& info = label.textInfo();
    if (info.characterCount == 0 || info.characterInfo.empty()) return;

    const eng::Bounds b = label.textBounds();
    const float minX = b.min().x;
    const float width = b.max().x - minX;
    // Nothing visible, or only zero-width glyphs: t would divide by zero. Stay flat.
    if (!(width > 0)) return;

    bool bent = false;
    for (const eng::TextCharacterInfo& c : info.characterInfo) {
        if (!c.isVisible || c.materialIndex < 0 || c.vertexIndex < 0) continue;
        if (c.materialIndex >= static_cast<int>(info.meshInfo.size())) continue;
        auto& v = info.meshInfo[c.materialIndex].vertices;
        if (c.vertexIndex + 4 > static_cast<int>(v.size())) continue;
        eng::Vec3* q = &v[c.vertexIndex];

        // Middle of the character's baseline.
        const eng::Vec3 pivot((q[0].x + q[2].x) * 0.5f, c.baseLine, 0);
        const float t0 = (pivot.x - minX) / width;
        const float t1 = t0 + 0.0001f;
        const float y0 = vertexCurve.Evaluate(t0) * yCurveScaling;
        const float y1 = vertexCurve.Evaluate(t1) * yCurveScaling;

        const eng::Vec2 tangent(t1 * width + minX - pivot.x, y1 - y0);
        const float len = std::sqrt(tangent.x * tangent.x + tangent.y * tangent.y);
        const float ux = len > 1e-5f ? tangent.x / len : 0.f;
        const float a = std::acos(std::clamp(ux, -1.f, 1.f)) * eng::Mathf::Rad2Deg;
        const float angle = tangent.y > 0 ? a : 360.f - a;

        const eng::Mat4 m = eng::Mat4::TRS(eng::Vec3(0, y0, 0), eng::Quat::Euler(0, 0, angle), eng::Vec3(1, 1, 1));
        for (int k = 0; k < 4; ++k) q[k] = m.MultiplyPoint(q[k] - pivot) + pivot;
        bent = true;
    }
    // One push for the whole label: the same result as pushing per character.
    if (bent) label.UpdateVertexData();
}

}  // namespace pp
