// What a clip track writes, resolved once from its class name and property
// when the clip loads:
//
//   "Transform"   localPosition.x/y/z, localEulerAngles.x/y/z, localScale.x/y/z
//   "GameObject"  active                                   (stepped tracks)
//   a Behaviour   enabled                                  (stepped tracks)
//   any component a reflected float field, or one part of a reflected vector or
//                 colour field (".x" ".y" ".z" ".w", ".r" ".g" ".b" ".a") for
//                 curves; any reflected field that is not an object reference
//                 for stepped tracks ("SpriteRenderer" "sprite", an enum, ...)
//
// The first three are the built-in table below; everything else goes through
// the classes' own reflection, so a drawing or UI component is animatable as
// soon as it declares its fields, with nothing to register here.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace eng {

enum class AnimatedKind { TransformPosition, TransformEuler, TransformScale, GameObjectActive, BehaviourEnabled, Field };

struct AnimatedProperty {
    AnimatedKind kind = AnimatedKind::TransformPosition;
    // The component class (Behaviour or field owner); null for the transform and the object.
    const TypeInfo* componentType = nullptr;
    const FieldInfo* field = nullptr;  // AnimatedKind::Field
    // Curves: the part written (0..3 for x/y/z/w or r/g/b/a; 0 for a plain float).
    int channel = 0;
    // Names the written value without its part ("Transform.localPosition",
    // "SpriteRenderer.color"): tracks with the same target and group share one write.
    std::string group;

    bool isTransform() const { return kind <= AnimatedKind::TransformScale; }
};

// A float curve's property; false with `error` saying what is wrong.
bool ResolveCurveProperty(std::string_view typeName, std::string_view property, AnimatedProperty& out, std::string& error);
// A stepped track's property (whole values: flags, sprites, enums, ...).
bool ResolveSteppedProperty(std::string_view typeName, std::string_view property, AnimatedProperty& out, std::string& error);

// Number of float parts of a curve-animatable field kind (Float 1, Vec2 2, Vec3 3, Vec4/Color 4), else 0.
int FloatParts(ValueKind k);
// The address of part `channel` inside a value of kind `k`.
float* FloatPart(ValueKind k, void* value, int channel);

}  // namespace eng
