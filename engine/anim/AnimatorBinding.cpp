/*
 * Turns the class name and property text of a clip track into an AnimatedProperty that says what
 * to write and which part of it. Curves and stepped keys have separate resolvers; both deal with
 * built-in targets first and pass the rest to the classes' reflection, where FieldProperty fills
 * in the result. On failure a resolver returns false with error set and leaves out untouched. A
 * result holds raw pointers to type and field data, which must outlive it. FloatPart reads the
 * channel numbers that the resolvers store.
 */
#include "engine/anim/AnimatorBinding.h"

#include <array>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/Serialize.h"

namespace eng {

namespace {

struct TransformEntry {
    const char* name;
    AnimatedKind kind;
};
// The kinds must stay within the first three of AnimatedKind, because isTransform() tests by enum
// order. Each name also ends up in the group, as in "Transform.localScale".
constexpr std::array<TransformEntry, 3> kTransformTable{{
    {"localPosition", AnimatedKind::TransformPosition},
    {"localEulerAngles", AnimatedKind::TransformEuler},
    {"localScale", AnimatedKind::TransformScale},
}};

// "color.a" -> ("color", "a"); no dot -> (property, "").
std::pair<std::string_view, std::string_view> SplitPart(std::string_view property) {
    // The last dot splits, so "a.b.x" gives ("a.b", "x"). Both views point into the caller's text
    // and own nothing.
    auto dot = property.rfind('.');
    if (dot == std::string_view::npos) return {property, {}};
    return {property.substr(0, dot), property.substr(dot + 1)};
}

// An empty or unknown part gives -1. The 3 for w can exceed what the field has, so callers check
// the upper bound too.
int VectorChannel(std::string_view part) {
    if (part == "x") return 0;
    if (part == "y") return 1;
    if (part == "z") return 2;
    if (part == "w") return 3;
    return -1;
}

// The numbers must match the order in which FloatPart maps a Color, or a curve for one channel
// would write another.
int ColorChannel(std::string_view part) {
    if (part == "r") return 0;
    if (part == "g") return 1;
    if (part == "b") return 2;
    if (part == "a") return 3;
    return -1;
}

// The component class named by a track; false with the reason.
bool FindComponentClass(std::string_view typeName, const TypeInfo*& out, std::string& error) {
    const TypeInfo* t = TypeInfo::Find(typeName);
    if (!t) {
        error = "unknown class '" + std::string(typeName) + "'";
        return false;
    }
    if (!t->isComponent) {
        error = "'" + std::string(typeName) + "' is not a component class";
        return false;
    }
    out = t;
    return true;
}

// A track on a writable reflected field of component class `t`.
bool FieldProperty(const TypeInfo& t, const FieldInfo& f, int channel, AnimatedProperty& out, std::string& error) {
    if (!f.address && !f.set) {
        error = "'" + t.name + "." + f.name + "' is read-only";
        return false;
    }
    out = {};
    out.kind = AnimatedKind::Field;
    out.componentType = &t;
    out.field = &f;
    out.channel = channel;
    // The channel stays out of the group: color.r and color.a of a SpriteRenderer both get
    // "SpriteRenderer.color" and differ only in channel.
    out.group = t.name + "." + f.name;
    return true;
}

}  // namespace

int FloatParts(ValueKind k) {
    switch (k) {
        case ValueKind::Float: return 1;
        case ValueKind::Vec2: return 2;
        case ValueKind::Vec3: return 3;
        case ValueKind::Vec4:
        case ValueKind::Color: return 4;
        default: return 0;
    }
}

// value must point to an object of the type k stands for, since the casts are unchecked. A channel
// past the end picks the last part (5 on a Vec2 gives y), so its range must be checked beforehand,
// as ResolveCurveProperty does. Kinds without float parts give null.
float* FloatPart(ValueKind k, void* value, int channel) {
    switch (k) {
        case ValueKind::Float: return static_cast<float*>(value);
        case ValueKind::Vec2: {
            auto* v = static_cast<Vec2*>(value);
            return channel == 0 ? &v->x : &v->y;
        }
        case ValueKind::Vec3: {
            auto* v = static_cast<Vec3*>(value);
            return channel == 0 ? &v->x : channel == 1 ? &v->y : &v->z;
        }
        case ValueKind::Vec4: {
            auto* v = static_cast<Vec4*>(value);
            return channel == 0 ? &v->x : channel == 1 ? &v->y : channel == 2 ? &v->z : &v->w;
        }
        case ValueKind::Color: {
            auto* c = static_cast<Color*>(value);
            return channel == 0 ? &c->r : channel == 1 ? &c->g : channel == 2 ? &c->b : &c->a;
        }
        default: return nullptr;
    }
}

bool ResolveCurveProperty(std::string_view typeName, std::string_view property, AnimatedProperty& out, std::string& error) {
    auto [base, part] = SplitPart(property);
    if (typeName == "Transform") {
        for (const auto& e : kTransformTable) {
            if (base != e.name) continue;
            const int ch = VectorChannel(part);
            // A missing part arrives as -1 and w as 3; both are refused because the transform
            // vectors have three parts.
            if (ch < 0 || ch > 2) {
                error = "'" + std::string(property) + "': a transform curve animates one part: " + e.name + ".x, .y or .z";
                return false;
            }
            out = {};
            out.kind = e.kind;
            out.channel = ch;
            out.group = std::string("Transform.") + e.name;
            return true;
        }
        error = "'" + std::string(property) +
                "' is not an animatable transform property (localPosition, localEulerAngles or localScale with .x, .y or .z)";
        return false;
    }
    if (typeName == "GameObject") {
        error = "'" + std::string(property) + "' of GameObject takes stepped keys only (\"active\" is a stepped track)";
        return false;
    }
    const TypeInfo* t = nullptr;
    if (!FindComponentClass(typeName, t, error)) return false;
    // Tested before the field lookup, so a curve is turned away even if the class reflects a field
    // of that name.
    if (property == "enabled") {
        error = "'enabled' takes stepped keys only (put it under \"steps\")";
        return false;
    }
    // The whole text is tried first, so a float field whose own name contains a dot wins over a
    // split. Otherwise the part before the last dot names the field; without a dot that is the
    // same name again, and a vector then fails below for lack of a part.
    const FieldInfo* f = t->FindField(property);
    if (f && f->type->kind == ValueKind::Float) {
        base = property;
        part = {};
    } else {
        f = t->FindField(base);
    }
    if (!f) {
        error = "'" + std::string(typeName) + "' has no field '" + std::string(base) + "'";
        return false;
    }
    const ValueKind k = f->type->kind;
    const int parts = FloatParts(k);
    if (parts == 0) {
        error = "'" + std::string(typeName) + "." + f->name + "' is " + f->type->name +
                ", not a float, vector or colour a curve can animate";
        return false;
    }
    int ch = 0;
    // On a Color field "color.a" gives channel 3 of 4 and passes; "size.z" on a Vec2 gives 2,
    // which is not below 2, and fails.
    if (k != ValueKind::Float) {
        ch = k == ValueKind::Color ? ColorChannel(part) : VectorChannel(part);
        if (ch < 0 || ch >= parts) {
            error = "'" + std::string(property) + "': name one part of " + f->type->name + " field '" + f->name + "' (" +
                    (k == ValueKind::Color ? ".r, .g, .b or .a" : parts == 2 ? ".x or .y" : parts == 3 ? ".x, .y or .z" : ".x, .y, .z or .w") +
                    ")";
            return false;
        }
    } else if (!part.empty()) {
        error = "'" + std::string(property) + "': '" + f->name + "' is a float and has no parts";
        return false;
    }
    return FieldProperty(*t, *f, ch, out, error);
}

bool ResolveSteppedProperty(std::string_view typeName, std::string_view property, AnimatedProperty& out, std::string& error) {
    if (typeName == "GameObject") {
        if (property != "active") {
            error = "'" + std::string(property) + "' is not an animatable GameObject property (only \"active\")";
            return false;
        }
        out = {};
        out.kind = AnimatedKind::GameObjectActive;
        out.group = "GameObject.active";
        return true;
    }
    if (typeName == "Transform") {
        error = "transform properties take curves, not stepped keys";
        return false;
    }
    const TypeInfo* t = nullptr;
    if (!FindComponentClass(typeName, t, error)) return false;
    if (property == "enabled") {
        if (!t->IsA(Behaviour::StaticType())) {
            error = "'" + std::string(typeName) + "' has no enabled flag (it is not a Behaviour)";
            return false;
        }
        out = {};
        out.kind = AnimatedKind::BehaviourEnabled;
        out.componentType = t;
        out.group = t->name + ".enabled";
        return true;
    }
    const FieldInfo* f = t->FindField(property);
    if (!f) {
        error = "'" + std::string(typeName) + "' has no field '" + std::string(property) + "'";
        return false;
    }
    if (ContainsReferences(*f->type)) {
        error = "'" + std::string(typeName) + "." + f->name + "' holds object references, which clips cannot name";
        return false;
    }
    // Channel 0 is a filler: a stepped key replaces the whole value rather than one part.
    return FieldProperty(*t, *f, 0, out, error);
}

}  // namespace eng
