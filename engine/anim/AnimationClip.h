// An animation clip: float curves and stepped tracks bound to properties of
// the animator's object or of its descendants by relative path, and events
// that call a method by name. Loaded from a JSON asset ("anim/cup_lift.clip.json"):
//
//   {
//     "length": 1.0,                       // seconds; default: the last key or event
//     "loop": false,
//     "curves": [                          // float properties, Hermite keys
//       { "path": "Card", "type": "Transform", "property": "localPosition.y",
//         "keys": [[0, 0], [0.5, 1.2, 0, 0], [1, 0]] },
//       { "type": "SpriteRenderer", "property": "color.a", "keys": [[0, 1], [1, 0]] }
//     ],
//     "steps": [                           // whole values held until the next key
//       { "path": "Hand", "type": "GameObject", "property": "active",
//         "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}] },
//       { "type": "SpriteRenderer", "property": "sprite",
//         "keys": [{"time": 0, "value": "ui/cup_full"}, {"time": 0.3, "value": "ui/cup_empty"}] }
//     ],
//     "events": [ { "time": 0.5, "method": "OnLifted", "int": 2 } ]   // also "float", "string"
//   }
//
// "path" is relative to the animator's object ("" or missing: the object
// itself); "type" defaults to "Transform" for curves. Property names are
// listed in AnimatorBinding.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/AnimatorBinding.h"
#include "engine/core/Asset.h"

namespace eng {

struct ClipCurve {
    std::string path;
    std::string typeName;
    std::string property;
    AnimatedProperty target;
    AnimationCurve curve;
};

struct SteppedKey {
    float time = 0;
    bool flag = false;            // GameObject.active, Behaviour.enabled
    std::shared_ptr<void> value;  // a value of the field's type (reflected fields)
};

struct ClipSteps {
    std::string path;
    std::string typeName;
    std::string property;
    AnimatedProperty target;
    std::vector<SteppedKey> keys;  // time order, at least one
    // The key in force at `time`: the last at or before it, else the first.
    const SteppedKey& At(float time) const;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
    // The argument passed is the one matching the method's parameter kind.
    int intParameter = 0;
    float floatParameter = 0;
    std::string stringParameter;
};

class AnimationClip : public Asset {
public:
    static constexpr const char* kAssetClass = "AnimationClip";

    float length = 0;  // > 0
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<ClipSteps> steps;
    std::vector<AnimationEvent> events;  // time order

    // The clip time at state time `t` (seconds, unbounded): wrapped into
    // [0, length) when looping, else clamped to [0, length].
    float ClipTime(double t) const;

    // Reads the JSON form. `file` names it in errors: "anim/x.clip.json: curves[1].property: ...".
    static std::shared_ptr<AnimationClip> FromJson(const Json& j, const std::string& file, std::string& error);
    static std::shared_ptr<AnimationClip> FromText(std::string_view text, const std::string& file, std::string& error);
    // The asset loader, registered as "AnimationClip" (done by the animation module at start).
    static std::shared_ptr<Asset> LoadAsset(const std::string& name, std::string& error);
};

}  // namespace eng
